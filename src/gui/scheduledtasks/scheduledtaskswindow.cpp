#include "scheduledtaskswindow.h"

#include "gui/pictures/colours.h"
#include "gui/pictures/placement.h"

#include "gui/pictures/pictures.h"
#include "platform/taskscheduler.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QThreadPool>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// The scheduler is not safe to call from two threads at once, and a window
// closed mid-job may leave that job running while a new window starts one.
QMutex schedulerInUse;

} // namespace

// What a job brings back to the window.
struct ScheduledTasksWindow::Answer {
    QString problem; // why the change asked for failed; empty on success
    bool available = false;
    QString reason; // why schedules cannot be made, when not available
    QList<TaskScheduler::Entry> entries;
};

// Shared by the window and its jobs: a job posts its answer to `window` only
// while the window lives, and the destructor takes the window out under the
// same lock, so no job ever posts to a window being destroyed.
struct ScheduledTasksWindow::Mailbox {
    QMutex mutex;
    ScheduledTasksWindow* window = nullptr;
};

ScheduledTasksWindow::ScheduledTasksWindow(TaskScheduler& scheduler, StartRecording startRecording,
                                           QWidget* parent)
    : QWidget(parent, Qt::Window), scheduler_(scheduler),
      startRecording_(std::move(startRecording)), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->window = this;
    setObjectName(QStringLiteral("ScheduledTasks"));
    setWindowTitle(QStringLiteral("Scheduled Tasks"));
    setWindowIcon(ProgramIcon());

    auto* listLabel =
        new QLabel(QStringLiteral("Scheduled starts of Tandix Audio Recorder:"), this);
    schedules = new QListWidget(this);
    deleteButton = new QPushButton(QStringLiteral("Delete"), this);

    auto* add = new QGroupBox(QStringLiteral("Add a scheduled start"), this);
    once = new QRadioButton(QStringLiteral("Once, on"), add);
    daily = new QRadioButton(QStringLiteral("Every day"), add);
    weekdays = new QRadioButton(QStringLiteral("On these days:"), add);
    once->setChecked(true);
    const QDateTime soon = QDateTime::currentDateTime().addSecs(3600);
    date = new QDateEdit(soon.date(), add);
    date->setCalendarPopup(true);
    date->setMinimumDate(QDate::currentDate());
    date->setDisplayFormat(QStringLiteral("ddd d MMM yyyy"));
    time = new QTimeEdit(QTime(soon.time().hour(), 0), add);
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* dayRow = new QHBoxLayout;
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        auto* box = new QCheckBox(QLocale::c().dayName(day, QLocale::ShortFormat), add);
        days << box;
        dayRow->addWidget(box);
    }
    addButton = new QPushButton(QStringLiteral("Add"), add);
    auto* addLayout = new QGridLayout(add);
    addLayout->addWidget(new QLabel(QStringLiteral("Start at"), add), 0, 0);
    addLayout->addWidget(time, 0, 1, Qt::AlignLeft);
    addLayout->addWidget(once, 1, 0);
    addLayout->addWidget(date, 1, 1, Qt::AlignLeft);
    addLayout->addWidget(daily, 2, 0);
    addLayout->addWidget(weekdays, 3, 0);
    addLayout->addLayout(dayRow, 3, 1);
    addLayout->addWidget(addButton, 4, 1, Qt::AlignRight);

    reminder = new QLabel(QStringLiteral("A scheduled start records only when \"Start recording "
                                         "when Audio Recorder opens\" is ticked "
                                         "in the main window; the recording then stops after the "
                                         "chosen number of minutes, is saved, "
                                         "and the program closes."),
                          this);
    reminder->setWordWrap(true);
    tickButton = new QPushButton(QStringLiteral("Tick it now"), this);
    status = new QLabel(this);
    status->setWordWrap(true);
    QPalette warning = status->palette();
    warning.setColor(QPalette::WindowText, kFailureColour);
    status->setPalette(warning);

    auto* listButtons = new QHBoxLayout;
    listButtons->addStretch();
    listButtons->addWidget(deleteButton);
    auto* remind = new QHBoxLayout;
    remind->addWidget(reminder, 1);
    remind->addWidget(tickButton, 0, Qt::AlignTop);
    auto* root = new QVBoxLayout(ScrolledContent(*this));
    root->addWidget(listLabel);
    root->addWidget(schedules);
    root->addLayout(listButtons);
    root->addWidget(add);
    root->addLayout(remind);
    root->addWidget(status);
    resize(520, 520);

    connect(addButton, &QPushButton::clicked, this, &ScheduledTasksWindow::Add);
    connect(deleteButton, &QPushButton::clicked, this, &ScheduledTasksWindow::Delete);
    connect(tickButton, &QPushButton::clicked, this, [this] {
        startRecording_.tick();
        UpdateButtons();
    });
    // Choosing a schedule needs no word from systemd.
    connect(schedules, &QListWidget::currentRowChanged, this, &ScheduledTasksWindow::UpdateButtons);
}

ScheduledTasksWindow::~ScheduledTasksWindow() {
    // Answers already posted die with the window's pending events.
    const QMutexLocker locker(&mailbox_->mutex);
    mailbox_->window = nullptr;
}

void ScheduledTasksWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void ScheduledTasksWindow::Refresh() {
    // Every job ends by reading the state afresh, so one under way will do.
    if (!asking_)
        Ask({});
}

void ScheduledTasksWindow::Ask(std::function<QString(TaskScheduler&)> change) {
    asking_ = true;
    status->setText(QStringLiteral("Asking systemd…"));
    UpdateButtons();
    QThreadPool::globalInstance()->start(
        [scheduler = &scheduler_, mailbox = mailbox_, change = std::move(change)] {
            Answer answer;
            {
                const QMutexLocker inUse(&schedulerInUse);
                if (change)
                    answer.problem = change(*scheduler);
                answer.available = scheduler->Available(&answer.reason);
                answer.entries = scheduler->List();
            }
            const QMutexLocker locker(&mailbox->mutex);
            if (ScheduledTasksWindow* window = mailbox->window)
                QMetaObject::invokeMethod(
                    window, [window, answer = std::move(answer)] { window->ShowAnswer(answer); },
                    Qt::QueuedConnection);
        });
}

void ScheduledTasksWindow::ShowAnswer(const Answer& answer) {
    asking_ = false;
    available_ = answer.available;
    const QString selected = schedules->currentItem()
                                 ? schedules->currentItem()->data(Qt::UserRole).toString()
                                 : QString();
    {
        const QSignalBlocker quiet(schedules);
        schedules->clear();
        for (const TaskScheduler::Entry& entry : answer.entries) {
            auto* item = new QListWidgetItem(DescribeSchedule(entry.schedule), schedules);
            item->setData(Qt::UserRole, entry.name);
            if (entry.name == selected)
                schedules->setCurrentItem(item);
        }
    }
    status->setText(answer.problem.isEmpty() ? answer.reason : answer.problem);
    UpdateButtons();
}

void ScheduledTasksWindow::StartRecordingChanged() {
    UpdateButtons();
}

void ScheduledTasksWindow::UpdateButtons() {
    addButton->setEnabled(available_ && !asking_);
    deleteButton->setEnabled(available_ && !asking_ && schedules->currentItem());
    tickButton->setEnabled(!startRecording_.ticked());
}

void ScheduledTasksWindow::Add() {
    Schedule schedule;
    schedule.time = time->time();
    if (daily->isChecked()) {
        schedule.repeat = Schedule::Repeat::Daily;
    } else if (weekdays->isChecked()) {
        schedule.repeat = Schedule::Repeat::Weekdays;
        for (int i = 0; i < days.size(); ++i)
            if (days[i]->isChecked())
                schedule.days << Qt::DayOfWeek(i + 1);
        if (schedule.days.isEmpty()) {
            status->setText(QStringLiteral("Choose at least one day."));
            return;
        }
    } else {
        schedule.date = date->date();
        if (QDateTime(schedule.date, schedule.time) <= QDateTime::currentDateTime()) {
            status->setText(QStringLiteral("That time has passed already."));
            return;
        }
    }
    Ask([schedule](TaskScheduler& scheduler) { return scheduler.Add(schedule); });
}

void ScheduledTasksWindow::Delete() {
    if (!schedules->currentItem())
        return;
    const QString name = schedules->currentItem()->data(Qt::UserRole).toString();
    Ask([name](TaskScheduler& scheduler) { return scheduler.Remove(name); });
}
