#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class TaskScheduler;

// "Scheduled Tasks": the scheduled starts of the program, where a person
// adds one (once, daily or on chosen weekdays) or deletes one.
class ScheduledTasksWindow : public QWidget {
    Q_OBJECT

  public:
    struct StartRecording {
        std::function<bool()> ticked; // "Start recording when Audio Recorder opens"
        std::function<void()> tick;
    };

    ScheduledTasksWindow(TaskScheduler& scheduler, StartRecording startRecording,
                         QWidget* parent = nullptr);

    // Reads the schedules and the scheduler's state afresh.
    void Refresh();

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
    void Add();
    void Delete();
    void UpdateButtons();

    TaskScheduler& scheduler_;
    StartRecording startRecording_;
    bool available_ = false; // as systemd said at the last refresh
};
