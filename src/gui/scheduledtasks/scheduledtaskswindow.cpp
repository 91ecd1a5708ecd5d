/*
 * Lists the program's scheduled recordings in a tree and lets a person add, edit, enable or
 * disable, and delete them, with every scheduler call made on a pool thread. Ask counts a job in
 * asking_ and runs an optional Change. It then re-reads availability and entries under a global
 * mutex, reads the last results, and posts an Answer back through the shared Mailbox. ShowAnswer
 * rebuilds the rows and restores the selection by entry name. The buttons stay disabled while a
 * job is under way, while the scheduler is unavailable or while the editor form is open.
 */
#include "scheduledtaskswindow.h"

#include "core/schedules/scheduleresults.h"
#include "gui/pictures/colours.h"
#include "gui/pictures/pictures.h"
#include "gui/pictures/placement.h"
#include "gui/scheduledtasks/schedulecolumns.h"
#include "gui/scheduledtasks/scheduleeditor.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QThreadPool>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The scheduler is not safe to call from two threads at once, and a window
// closed mid-job may leave that job running while a new window starts one.
QMutex schedulerInUse;

// kColumns comes after the last real column, so it is both the column count and the bound of loops
// over every column.
enum Column { kStarts, kNextStart, kLength, kSource, kLastResult, kColumns };

const QString kCronHint = QStringLiteral(
    " Help > Tandix Audio Recorder Help tells how to schedule recordings with cron instead.");

} // namespace

// What a job brings back to the window.
struct ScheduledTasksWindow::Answer {
    QString problem; // why the change asked for failed; empty on success
    bool available = false;
    QString reason; // why schedules cannot be made, when not available
    QList<TaskScheduler::Entry> entries;
    // Only entries with a stored result appear here; the others get an empty Last result.
    QHash<QString, ScheduleResult> results; // by the entries' names
};

// Shared by the window and its jobs: a job posts its answer to `window` only
// while the window lives, and the destructor takes the window out under the
// same lock, so no job ever posts to a window being destroyed.
struct ScheduledTasksWindow::Mailbox {
    QMutex mutex;
    ScheduledTasksWindow* window = nullptr;
};

ScheduledTasksWindow::ScheduledTasksWindow(TaskScheduler& scheduler, const ScheduleResults& results,
                                           ScheduleChoices choices, QWidget* parent)
    : QWidget(parent, Qt::Window), scheduler_(scheduler), results_(results),
      choices_(std::move(choices)), mailbox_(std::make_shared<Mailbox>()) {
    // Jobs hold their own shared_ptr to the Mailbox, so it outlives a window destroyed mid-job and
    // they can still lock it and find the window gone.
    mailbox_->window = this;
    setObjectName(QStringLiteral("ScheduledTasks"));
    setWindowTitle(QStringLiteral("Scheduled Tasks"));
    setWindowIcon(ProgramIcon());

    schedules = new QTreeWidget(this);
    schedules->setColumnCount(kColumns);
    schedules->setHeaderLabels({QStringLiteral("Starts"), QStringLiteral("Next start"),
                                QStringLiteral("Length"), QStringLiteral("Source"),
                                QStringLiteral("Last result")});
    schedules->setRootIsDecorated(false);
    schedules->setUniformRowHeights(true);
    schedules->setAllColumnsShowFocus(true);
    schedules->setSelectionMode(QAbstractItemView::SingleSelection);
    addButton = new QPushButton(QStringLiteral("Add…"), this);
    editButton = new QPushButton(QStringLiteral("Edit…"), this);
    enableButton = new QPushButton(QStringLiteral("Disable"), this);
    deleteButton = new QPushButton(QStringLiteral("Delete"), this);
    status = new QLabel(this);
    status->setWordWrap(true);
    QPalette warning = status->palette();
    warning.setColor(QPalette::WindowText, kFailureColour);
    status->setPalette(warning);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {addButton, editButton, enableButton, deleteButton})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* root = new QVBoxLayout(ScrolledContent(*this));
    root->addWidget(schedules, 1);
    root->addLayout(buttons);
    root->addWidget(status);
    resize(980, 360);

    connect(addButton, &QPushButton::clicked, this, [this] { OpenEditor(nullptr); });
    connect(editButton, &QPushButton::clicked, this, &ScheduledTasksWindow::Edit);
    connect(enableButton, &QPushButton::clicked, this, &ScheduledTasksWindow::ToggleEnabled);
    connect(deleteButton, &QPushButton::clicked, this, &ScheduledTasksWindow::Delete);
    // A double-click edits only when the Edit button would, so it cannot open a second form or
    // start work while a job is pending.
    connect(schedules, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (editButton->isEnabled())
            Edit();
    });
    // Choosing a schedule needs no word from the scheduler.
    connect(schedules, &QTreeWidget::itemSelectionChanged, this,
            &ScheduledTasksWindow::UpdateButtons);
    // With available_ still false every button starts disabled; the Refresh run by showEvent
    // enables them once the scheduler answers.
    UpdateButtons();
}

ScheduledTasksWindow::~ScheduledTasksWindow() {
    // A form still open goes first, unheard: closing it must not start a job.
    if (editor) {
        editor->disconnect(this);
        delete editor;
    }
    // Answers already posted die with the window's pending events.
    const QMutexLocker locker(&mailbox_->mutex);
    // Taking the lock waits for a job that is posting at this moment, so once it is held no job
    // can see this window any more.
    mailbox_->window = nullptr;
}

void ScheduledTasksWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void ScheduledTasksWindow::Refresh() {
    // Every job ends by reading the state afresh, so one under way will do.
    if (asking_ == 0)
        Ask({});
}

void ScheduledTasksWindow::Ask(Change change) {
    // Each answer that reaches the window takes one off in ShowAnswer; while the count is above
    // zero the buttons stay off and the status says the window is waiting.
    ++asking_;
    // A new change clears the last failure, so the status shows only this change's outcome; a
    // plain refresh leaves an earlier failure on show.
    if (change)
        problem_.clear();
    UpdateButtons();
    UpdateStatus();
    // The job captures the scheduler, the results and its own copy of the mailbox pointer, never
    // the window itself, which may be gone before the job ends.
    QThreadPool::globalInstance()->start([scheduler = &scheduler_, results = &results_,
                                          mailbox = mailbox_, change = std::move(change)] {
        Answer answer;
        {
            // Only the scheduler calls are serialised; the results are read after this lock is
            // released.
            const QMutexLocker inUse(&schedulerInUse);
            if (change)
                answer.problem = change(*scheduler);
            // Availability and the list are read after the change, so the answer shows its effect,
            // or the unchanged state when it failed.
            answer.available = scheduler->Available(&answer.reason);
            answer.entries = scheduler->List();
        }
        for (const TaskScheduler::Entry& entry : answer.entries)
            if (const std::optional<ScheduleResult> result = results->Read(entry.name))
                answer.results.insert(entry.name, *result);
        // Holding the mailbox lock while posting keeps the destructor from finishing between the
        // check and the post; the queued call then runs on the window's own thread.
        const QMutexLocker locker(&mailbox->mutex);
        if (ScheduledTasksWindow* window = mailbox->window)
            QMetaObject::invokeMethod(
                window, [window, answer = std::move(answer)] { window->ShowAnswer(answer); },
                Qt::QueuedConnection);
    });
}

void ScheduledTasksWindow::ShowAnswer(const Answer& answer) {
    --asking_;
    available_ = answer.available;
    // The scheduler's reason is followed by the hint about another way to schedule; an available
    // scheduler leaves this empty.
    unavailable_ = answer.available ? QString() : answer.reason + kCronHint;
    // Only a failed change replaces problem_; a successful one leaves it as Ask cleared it.
    if (!answer.problem.isEmpty())
        problem_ = answer.problem;
    // The selected name is taken before entries_ is replaced, because Selected looks names up in
    // entries_.
    const TaskScheduler::Entry* selected = Selected();
    const QString keep = selected ? selected->name : QString();
    entries_ = answer.entries;

    // The sources and the time are read once, so every row is judged against the same list and the
    // same moment.
    const QList<ScheduleSource> sources = choices_.sources();
    const QDateTime now = choices_.now();
    const QBrush dimmed = palette().brush(QPalette::Disabled, QPalette::Text);
    {
        // Blocking signals keeps clear and setCurrentItem from calling UpdateButtons on a
        // half-built list; it is called once at the end.
        const QSignalBlocker quiet(schedules);
        schedules->clear();
        for (const TaskScheduler::Entry& entry : entries_) {
            const ScheduledRecording& recording = entry.recording;
            const auto result = answer.results.constFind(entry.name);
            const std::optional<ScheduleResult> last = result == answer.results.cend()
                                                           ? std::nullopt
                                                           : std::optional<ScheduleResult>(*result);
            auto* item =
                new QTreeWidgetItem(schedules, {DescribeSchedule(recording.schedule),
                                                NextStartText(entry, now), LengthText(recording),
                                                SourceText(recording, sources), ResultText(last)});
            // Selected reads the entry's name back from here to find the entry behind a row.
            item->setData(kStarts, Qt::UserRole, entry.name);
            // Only a station gets this tooltip, giving its full address where the column may show
            // it shortened.
            if (recording.request && !recording.request->stream.isEmpty())
                item->setToolTip(kSource, recording.request->stream);
            item->setToolTip(kLastResult, item->text(kLastResult));
            // A run that did not record is drawn in the failure colour, but a disabled entry then
            // dims every column, this one included, so dimming wins.
            if (last && !last->recorded)
                item->setForeground(kLastResult, kFailureColour);
            if (!entry.enabled)
                for (int column = 0; column < kColumns; ++column)
                    item->setForeground(column, dimmed);
            // A schedule that remains is selected again; one that has gone leaves no row selected.
            if (entry.name == keep)
                schedules->setCurrentItem(item);
        }
    }
    // The Last result column is not sized to its text; as the header's last section it takes
    // whatever width is left.
    for (int column = 0; column < kLastResult; ++column)
        schedules->resizeColumnToContents(column);
    UpdateButtons();
    UpdateStatus();
}

const TaskScheduler::Entry* ScheduledTasksWindow::Selected() const {
    // The row the keyboard is on is not chosen until it is selected.
    const QList<QTreeWidgetItem*> chosen = schedules->selectedItems();
    if (chosen.isEmpty())
        return nullptr;
    const QString name = chosen.first()->data(kStarts, Qt::UserRole).toString();
    for (const TaskScheduler::Entry& entry : entries_)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

void ScheduledTasksWindow::UpdateButtons() {
    const TaskScheduler::Entry* selected = Selected();
    // While the form is open or any job is pending even Add is off; Edit, Enable and Delete also
    // need a selected entry.
    const bool free = available_ && asking_ == 0 && !editor;
    addButton->setEnabled(free);
    editButton->setEnabled(free && selected);
    enableButton->setEnabled(free && selected);
    // The label follows the selection even while the button is disabled; with nothing selected it
    // reads "Disable".
    enableButton->setText(selected && !selected->enabled ? QStringLiteral("Enable")
                                                         : QStringLiteral("Disable"));
    deleteButton->setEnabled(free && selected);
}

void ScheduledTasksWindow::UpdateStatus() {
    // A pending job's message comes before a failure, and a failure comes before the reason the
    // scheduler is unavailable.
    if (asking_ > 0)
        status->setText(QStringLiteral("Asking systemd…"));
    else
        status->setText(problem_.isEmpty() ? unavailable_ : problem_);
}

// The form is modal to this window and reports back when it closes, so no
// event loop nests.
void ScheduledTasksWindow::OpenEditor(const TaskScheduler::Entry* entry) {
    editor = new ScheduleEditor(choices_, this);
    // An empty name marks a new schedule; the finished handler uses it to choose Add over Change.
    const QString name = entry ? entry->name : QString();
    if (entry) {
        editor->setWindowTitle(QStringLiteral("Edit Scheduled Recording"));
        editor->SetRecording(entry->recording);
    }
    connect(editor, &QDialog::finished, this, [this, name](int result) {
        // The pointer is cleared first so that UpdateButtons and Ask see no form open; deleteLater
        // defers the deletion until after this handler, so recording() can still be read.
        ScheduleEditor* closed = editor;
        editor = nullptr;
        closed->deleteLater();
        if (result == QDialog::Accepted) {
            const ScheduledRecording recording = closed->recording();
            Ask([name, recording](TaskScheduler& scheduler) {
                return name.isEmpty() ? scheduler.Add(recording)
                                      : scheduler.Change(name, recording);
            });
        } else {
            UpdateButtons();
        }
    });
    // Runs after editor is set, so every button turns off while the form is open.
    UpdateButtons();
    editor->open();
}

void ScheduledTasksWindow::Edit() {
    if (const TaskScheduler::Entry* selected = Selected())
        OpenEditor(selected);
}

void ScheduledTasksWindow::ToggleEnabled() {
    if (const TaskScheduler::Entry* selected = Selected())
        Ask([name = selected->name, enable = !selected->enabled](TaskScheduler& scheduler) {
            return scheduler.SetEnabled(name, enable);
        });
}

// The last result goes with the schedule, so that a later one of the same
// name does not show it.
void ScheduledTasksWindow::Delete() {
    if (const TaskScheduler::Entry* selected = Selected())
        Ask([name = selected->name, results = &results_](TaskScheduler& scheduler) {
            // The stored result is removed only after the scheduler removed the schedule, so a
            // failed delete keeps its last result on show.
            const QString problem = scheduler.Remove(name);
            if (problem.isEmpty())
                results->Remove(name);
            return problem;
        });
}
