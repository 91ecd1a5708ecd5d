#pragma once

#include "gui/scheduledtasks/schedulechoices.h"
#include "platform/taskscheduler.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class ScheduleEditor;
class ScheduleResults;

// "Scheduled Tasks": the program's scheduled recordings, each with when it
// starts, when it starts next, how long it records, from which source, and
// how its last run ended. A person adds, edits, disables or deletes one. The
// scheduler may take seconds to answer, so it is asked on a worker thread,
// one job at a time, and the window shows the answer when it comes.
class ScheduledTasksWindow : public QWidget {
    Q_OBJECT

  public:
    // `results` holds each scheduled recording's last result.
    ScheduledTasksWindow(TaskScheduler& scheduler, const ScheduleResults& results,
                         ScheduleChoices choices, QWidget* parent = nullptr);
    // Returns at once; a job under way finishes on its own and its answer is
    // dropped. The scheduler and the results must outlive that job.
    ~ScheduledTasksWindow() override;

    // Reads the schedules and the scheduler's state afresh, in the background.
    void Refresh();

    QTreeWidget* schedules;
    QPushButton* addButton;
    QPushButton* editButton;
    QPushButton* enableButton; // "Disable" for an enabled schedule, "Enable" otherwise
    QPushButton* deleteButton;
    QLabel* status;
    // The form of the schedule being added or edited, while it is open.
    QPointer<ScheduleEditor> editor;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    struct Answer;
    struct Mailbox;
    using Change = std::function<QString(TaskScheduler&)>;

    // Opens the form on `entry`, or on a new schedule without one.
    void OpenEditor(const TaskScheduler::Entry* entry);
    void Edit();
    void ToggleEnabled();
    void Delete();
    // Makes `change` (if any), then reads the scheduler's state and the
    // results, on a worker.
    void Ask(Change change);
    void ShowAnswer(const Answer& answer);
    const TaskScheduler::Entry* Selected() const;
    void UpdateButtons();
    void UpdateStatus();

    TaskScheduler& scheduler_;
    const ScheduleResults& results_;
    ScheduleChoices choices_;
    std::shared_ptr<Mailbox> mailbox_;
    QList<TaskScheduler::Entry> entries_; // as the scheduler listed them last
    bool available_ = false;              // as the scheduler said at the last answer
    QString unavailable_;                 // and why not
    QString problem_;                     // why the last change failed
    int asking_ = 0;                      // jobs under way
};
