// Scheduled starts as systemd user timers, with systemctl played by the test,
// and the "Scheduled Tasks" window on them.
#include "gui/scheduledtasks/scheduledtaskswindow.h"
#include "platform/linux/systemdtimers.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimeEdit>
#include <QTimer>

#include <atomic>

namespace {

// systemctl and systemd-analyze as the test wants them: each call is logged.
struct FakeSystemd {
    QStringList calls;
    bool managerRunning = true;
    int enableResult = 0;

    SystemdTimers::Runner Runner() {
        return [this](const QString& program, const QStringList& arguments, QString* output) {
            calls << (program + ' ' + arguments.join(' '));
            if (arguments.contains("show-environment") && !managerRunning) {
                *output = "Failed to connect to bus: No medium found";
                return 1;
            }
            return arguments.contains("enable") ? enableResult : 0;
        };
    }
};

const Schedule kDaily{Schedule::Repeat::Daily, {}, QTime(20, 0), {}};
const QString kAsking = QStringLiteral("Asking systemd…");

// A scheduler as slow as the test wants: each List() waits for a permit of
// `gate`. It notices when two threads call it at once.
class GatedScheduler : public TaskScheduler {
  public:
    explicit GatedScheduler(QList<Entry> entries) : entries_(std::move(entries)) {}
    ~GatedScheduler() override;

    bool Available(QString*) override {
        const Call call(this);
        return true;
    }
    QList<Entry> List() override;
    QString Add(const Schedule& schedule) override;
    QString Remove(const QString& name) override;

    QSemaphore gate;
    std::atomic<int> listing{0}; // List() calls begun
    std::atomic<int> listed{0};  // and answered
    std::atomic<bool> overlapped{false};

  private:
    struct Call {
        explicit Call(GatedScheduler* scheduler);
        ~Call();
        GatedScheduler* scheduler;
    };

    std::atomic<int> inside_{0};
    QList<Entry> entries_; // the jobs' alone
};

GatedScheduler::~GatedScheduler() {
    // Jobs still waiting (after a failed check) must not outlive the scheduler.
    gate.release(1000);
    QThreadPool::globalInstance()->waitForDone();
}

QList<TaskScheduler::Entry> GatedScheduler::List() {
    const Call call(this);
    ++listing;
    gate.acquire();
    ++listed;
    return entries_;
}

QString GatedScheduler::Add(const Schedule& schedule) {
    const Call call(this);
    entries_ << Entry{QStringLiteral("added-%1").arg(entries_.size()), schedule};
    return {};
}

QString GatedScheduler::Remove(const QString& name) {
    const Call call(this);
    entries_.removeIf([&](const Entry& entry) { return entry.name == name; });
    return {};
}

GatedScheduler::Call::Call(GatedScheduler* scheduler) : scheduler(scheduler) {
    if (++scheduler->inside_ > 1)
        scheduler->overlapped = true;
}

GatedScheduler::Call::~Call() {
    --scheduler->inside_;
}

} // namespace

class TestScheduledTasks : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir_;
    QString Units() const { return dir_.filePath("systemd/user"); }
    QStringList UnitFiles() const { return QDir(Units()).entryList(QDir::Files, QDir::Name); }

  private slots:
    void init() { QDir(Units()).removeRecursively(); }

    void addWritesAndEnablesATimer() {
        FakeSystemd systemd;
        SystemdTimers timers(Units(), "/opt/tandix/tandix-audio-recorder", {{"DISPLAY", ":0"}},
                             systemd.Runner());
        QCOMPARE(timers.Add(kDaily), QString());
        const QStringList files = UnitFiles();
        QCOMPARE(files.size(), 2);
        const QString name = files[0].chopped(8); // ".service"
        QVERIFY(name.startsWith("tandix-recording-"));
        QCOMPARE(files[1], name + ".timer");

        QFile timer(QDir(Units()).filePath(files[1]));
        QVERIFY(timer.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(timer.readAll()), TimerUnitText(kDaily, name + ".service"));
        QFile service(QDir(Units()).filePath(files[0]));
        QVERIFY(service.open(QIODevice::ReadOnly));
        const QString serviceText = QString::fromUtf8(service.readAll());
        QVERIFY(serviceText.contains("ExecStart=\"/opt/tandix/tandix-audio-recorder\"\n"));
        QVERIFY(serviceText.contains("Environment=\"DISPLAY=:0\"\n"));

        QCOMPARE(systemd.calls, QStringList({"systemctl --user show-environment",
                                             "systemd-analyze calendar *-*-* 20:00:00",
                                             "systemctl --user daemon-reload",
                                             "systemctl --user enable --now " + name + ".timer"}));
        const QList<TaskScheduler::Entry> listed = timers.List();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].name, name);
        QCOMPARE(listed[0].schedule, kDaily);

        systemd.calls.clear();
        QCOMPARE(timers.Remove(name), QString());
        QVERIFY(UnitFiles().isEmpty());
        QCOMPARE(systemd.calls, QStringList({"systemctl --user show-environment",
                                             "systemctl --user disable --now " + name + ".timer",
                                             "systemctl --user daemon-reload"}));
    }

    void withoutTheUserManagerNothingChanges() {
        FakeSystemd systemd;
        systemd.managerRunning = false;
        SystemdTimers timers(Units(), "/opt/t/tandix-audio-recorder", {}, systemd.Runner());
        QString reason;
        QVERIFY(!timers.Available(&reason));
        QVERIFY(reason.contains("not running"));
        QVERIFY(!timers.Add(kDaily).isEmpty());
        QVERIFY(UnitFiles().isEmpty());
    }

    void aRefusedTimerLeavesNoFiles() {
        FakeSystemd systemd;
        systemd.enableResult = 1;
        SystemdTimers timers(Units(), "/opt/t/tandix-audio-recorder", {}, systemd.Runner());
        QVERIFY(!timers.Add(kDaily).isEmpty());
        QVERIFY(UnitFiles().isEmpty());
    }

    void theWindowAddsAndDeletesSchedules() {
        FakeSystemd systemd;
        SystemdTimers timers(Units(), "/opt/t/tandix-audio-recorder", {}, systemd.Runner());
        bool ticked = false;
        ScheduledTasksWindow window(timers, {[&] { return ticked; }, [&] { ticked = true; }});
        window.show();
        QCOMPARE(window.windowTitle(), QString("Scheduled Tasks"));
        QTRY_VERIFY(window.addButton->isEnabled());
        QCOMPARE(window.schedules->count(), 0);

        window.weekdays->setChecked(true);
        window.time->setTime(QTime(21, 5));
        window.addButton->click();
        QCOMPARE(window.status->text(), QString("Choose at least one day."));
        window.days[0]->setChecked(true);
        window.days[2]->setChecked(true);
        window.addButton->click();
        QTRY_COMPARE(window.schedules->count(), 1);
        window.daily->setChecked(true);
        window.time->setTime(QTime(6, 30));
        window.addButton->click();
        QTRY_COMPARE(window.schedules->count(), 2);
        QStringList shown;
        for (int i = 0; i < window.schedules->count(); ++i)
            shown << window.schedules->item(i)->text();
        shown.sort();
        QCOMPARE(shown, QStringList({"Daily at 06:30", "Mon, Wed at 21:05"}));
        QCOMPARE(UnitFiles().size(), 4);

        QVERIFY(!window.deleteButton->isEnabled());
        const qsizetype calls = systemd.calls.size();
        window.schedules->setCurrentRow(0);
        QVERIFY(window.deleteButton->isEnabled());
        QCOMPARE(systemd.calls.size(), calls); // choosing asks systemd nothing
        window.deleteButton->click();
        QTRY_COMPARE(window.schedules->count(), 1);
        QCOMPARE(UnitFiles().size(), 2);

        // The reminder offers to tick "Start recording when Audio Recorder opens".
        QVERIFY(window.tickButton->isEnabled());
        window.tickButton->click();
        QVERIFY(ticked);
        QVERIFY(!window.tickButton->isEnabled());
        // Unticked in the main window: offered again.
        ticked = false;
        window.StartRecordingChanged();
        QVERIFY(window.tickButton->isEnabled());
    }

    void theWindowSaysWhenSchedulesCannotBeMade() {
        FakeSystemd systemd;
        systemd.managerRunning = false;
        SystemdTimers timers(Units(), "/opt/t/tandix-audio-recorder", {}, systemd.Runner());
        ScheduledTasksWindow window(timers, {[] { return true; }, [] {}});
        window.show();
        QTRY_VERIFY(window.status->text().contains("not running"));
        QVERIFY(!window.addButton->isEnabled());
        QVERIFY(!window.deleteButton->isEnabled());
    }

    void aOncePastTimeIsRefused() {
        FakeSystemd systemd;
        SystemdTimers timers(Units(), "/opt/t/tandix-audio-recorder", {}, systemd.Runner());
        ScheduledTasksWindow window(timers, {[] { return true; }, [] {}});
        window.show();
        QTRY_VERIFY(window.addButton->isEnabled());
        window.once->setChecked(true);
        window.date->setDate(QDate::currentDate());
        window.time->setTime(QTime(0, 0));
        window.addButton->click();
        QCOMPARE(window.status->text(), QString("That time has passed already."));
        QVERIFY(UnitFiles().isEmpty());
    }

    void theWindowStaysFreeWhileSystemdIsSlow() {
        GatedScheduler scheduler({{"first", kDaily}});
        bool ticked = false;
        ScheduledTasksWindow window(scheduler, {[&] { return ticked; }, [&] { ticked = true; }});
        window.show();
        QTRY_COMPARE(scheduler.listing.load(), 1);

        // systemd has not answered, yet the window handles events and clicks.
        bool eventsRun = false;
        QTimer::singleShot(0, &window, [&] { eventsRun = true; });
        QTRY_VERIFY(eventsRun);
        QCOMPARE(window.status->text(), kAsking);
        QVERIFY(!window.addButton->isEnabled());
        QVERIFY(!window.deleteButton->isEnabled());
        QVERIFY(window.tickButton->isEnabled());
        QTest::mouseClick(window.tickButton, Qt::LeftButton);
        QVERIFY(ticked);
        QVERIFY(!window.tickButton->isEnabled());
        QVERIFY(window.daily->isEnabled());
        window.daily->setChecked(true);
        window.time->setTime(QTime(7, 15));

        scheduler.gate.release();
        QTRY_COMPARE(window.schedules->count(), 1);
        QCOMPARE(window.schedules->item(0)->text(), QString("Daily at 20:00"));
        QCOMPARE(window.status->text(), QString());
        QVERIFY(window.addButton->isEnabled());

        // While an added schedule is on its way nothing else can be changed;
        // the chosen one stays chosen.
        window.schedules->setCurrentRow(0);
        window.addButton->click();
        QTRY_COMPARE(scheduler.listing.load(), 2);
        QCOMPARE(window.status->text(), kAsking);
        QVERIFY(!window.addButton->isEnabled());
        QVERIFY(!window.deleteButton->isEnabled());
        scheduler.gate.release();
        QTRY_COMPARE(window.schedules->count(), 2);
        QCOMPARE(window.schedules->currentItem()->text(), QString("Daily at 20:00"));
        QVERIFY(window.addButton->isEnabled());
        QVERIFY(window.deleteButton->isEnabled());
        QVERIFY(!scheduler.overlapped);
    }

    void aWindowClosedWhileSystemdIsSlowLetsTheJobFinish() {
        GatedScheduler scheduler({{"first", kDaily}});
        QPointer<ScheduledTasksWindow> closed =
            new ScheduledTasksWindow(scheduler, {[] { return true; }, [] {}});
        closed->setAttribute(Qt::WA_DeleteOnClose);
        closed->show();
        QTRY_COMPARE(scheduler.listing.load(), 1);
        closed->close();
        QTRY_VERIFY(!closed); // deleted while its job still waits on systemd

        // A new window's job waits for the old one, whose answer goes nowhere.
        ScheduledTasksWindow reopened(scheduler, {[] { return true; }, [] {}});
        reopened.show();
        QCOMPARE(reopened.status->text(), kAsking);
        scheduler.gate.release(2);
        QTRY_COMPARE(reopened.schedules->count(), 1);
        QCOMPARE(scheduler.listed.load(), 2);
        QCOMPARE(reopened.status->text(), QString());
        QVERIFY(!scheduler.overlapped);
    }
};

QTEST_MAIN(TestScheduledTasks)
#include "tst_scheduledtasks.moc"
