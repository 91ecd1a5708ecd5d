#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class TaskScheduler;

// "Scheduled Tasks": the scheduled starts of the program, where a person
// adds one (once, daily or on chosen weekdays) or deletes one. The scheduler
// may take seconds to answer, so it is asked on a worker thread, one job at
// a time, and the window shows the answer when it comes.
class ScheduledTasksWindow : public QWidget {
    Q_OBJECT

  public:
    struct StartRecording {
        std::function<bool()> ticked; // "Start recording when Audio Recorder opens"
        std::function<void()> tick;
    };

    ScheduledTasksWindow(TaskScheduler& scheduler, StartRecording startRecording,
                         QWidget* parent = nullptr);
    // Returns at once; a job under way finishes on its own and its answer is
    // dropped. The scheduler must outlive that job.
    ~ScheduledTasksWindow() override;

    // Reads the schedules and the scheduler's state afresh, in the background.
    void Refresh();
    // "Start recording when Audio Recorder opens" was ticked or unticked.
    void StartRecordingChanged();

    QListWidget* schedules;
    QPushButton* deleteButton;
    QRadioButton* once;
    QRadioButton* daily;
    QRadioButton* weekdays;
    QDateEdit* date;
    QTimeEdit* time;
    QList<QCheckBox*> days; // Monday first
    QPushButton* addButton;
    QLabel* reminder;
    QPushButton* tickButton;
    QLabel* status;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    struct Answer;
    struct Mailbox;

    void Add();
    void Delete();
    // Makes `change` (if any), then reads the scheduler's state, on a worker.
    void Ask(std::function<QString(TaskScheduler&)> change);
    void ShowAnswer(const Answer& answer);
    void UpdateButtons();

    TaskScheduler& scheduler_;
    StartRecording startRecording_;
    std::shared_ptr<Mailbox> mailbox_;
    bool available_ = false; // as systemd said at the last refresh
    bool asking_ = false;    // a job is under way
};
