// Scheduled starts as systemd user timers, with systemctl played by the test,
// and the "Scheduled Tasks" window on them.
#include "desktop/scheduledtaskswindow.h"
#include "platform/linux/systemdtimers.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

namespace {

// systemctl and systemd-analyze as the test wants them: each call is logged.
struct FakeSystemd {
    // Each call is logged as "program arg arg", so tests can compare the exact order of systemctl
    // and systemd-analyze commands.
    QStringList calls;
    bool managerRunning = true;
    int enableResult = 0;

    SystemdTimers::Runner Runner() {
        return [this](const QString& program, const QStringList& arguments, QString* output) {
            calls << (program + ' ' + arguments.join(' '));
            // Only the show-environment call fails while the manager is down; the tests below show
            // SystemdTimers treats that failure as the user manager not running.
            if (arguments.contains("show-environment") && !managerRunning) {
                *output = "Failed to connect to bus: No medium found";
                return 1;
            }
            // contains matches whole arguments, so "disable" never matches and always answers 0,
            // whatever enableResult holds.
            return arguments.contains("enable") ? enableResult : 0;
        };
    }
};

// A daily start at 20:00 with no days or date; Add checks it as the calendar expression "*-*-*
// 20:00:00".
const Schedule kDaily{Schedule::Repeat::Daily, {}, QTime(20, 0), {}};

} // namespace

class TestScheduledTasks : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir_;
    // Unit files go inside the temporary directory, so no timer reaches the user's own systemd
    // folder.
    QString Units() const { return dir_.filePath("systemd/user"); }
    // Sorted by name, so for one timer the ".service" file comes before the ".timer" file, which
    // the add test relies on.
    QStringList UnitFiles() const { return QDir(Units()).entryList(QDir::Files, QDir::Name); }

  private slots:
    // init runs before each test slot; since dir_ lasts across all slots, clearing the folder
    // keeps one test's units from being counted by the next.
    void init() { QDir(Units()).removeRecursively(); }

    void addWritesAndEnablesATimer() {
        FakeSystemd systemd;
        SystemdTimers timers(Units(), "/opt/tandix/tandix-audio-recorder", {{"DISPLAY", ":0"}},
                             systemd.Runner());
        QCOMPARE(timers.Add(kDaily), QString());
        const QStringList files = UnitFiles();
        QCOMPARE(files.size(), 2);
        // chopped(8) removes the eight characters of ".service", leaving the unit name both files
        // share.
        const QString name = files[0].chopped(8); // ".service"
        QVERIFY(name.startsWith("tandix-recording-"));
        QCOMPARE(files[1], name + ".timer");

        QFile timer(QDir(Units()).filePath(files[1]));
        QVERIFY(timer.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(timer.readAll()), TimerUnitText(kDaily, name + ".service"));
        QFile service(QDir(Units()).filePath(files[0]));
        QVERIFY(service.open(QIODevice::ReadOnly));
        const QString serviceText = QString::fromUtf8(service.readAll());
        // The program path is written quoted, and each environment pair given to the constructor
        // becomes a quoted Environment line.
        QVERIFY(serviceText.contains("ExecStart=\"/opt/tandix/tandix-audio-recorder\"\n"));
        QVERIFY(serviceText.contains("Environment=\"DISPLAY=:0\"\n"));

        // The manager is probed first, the schedule is checked by systemd-analyze before anything
        // is enabled, and units are reloaded before the timer is enabled and started.
        QCOMPARE(systemd.calls, QStringList({"systemctl --user show-environment",
                                             "systemd-analyze calendar *-*-* 20:00:00",
                                             "systemctl --user daemon-reload",
                                             "systemctl --user enable --now " + name + ".timer"}));
        // List gives back the one timer with its unit name and a schedule equal to kDaily.
        const QList<TaskScheduler::Entry> listed = timers.List();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].name, name);
        QCOMPARE(listed[0].schedule, kDaily);

        systemd.calls.clear();
        QCOMPARE(timers.Remove(name), QString());
        QVERIFY(UnitFiles().isEmpty());
        // Removal also probes first, disables and stops the timer before reloading, and takes away
        // both unit files.
        QCOMPARE(systemd.calls, QStringList({"systemctl --user show-environment",
                                             "systemctl --user disable --now " + name + ".timer",
                                             "systemctl --user daemon-reload"}));
    }

    void withoutTheUserManagerNothingChanges() {
        FakeSystemd systemd;
        systemd.managerRunning = false;
        SystemdTimers timers(Units(), "/opt/t/tandix-audio-recorder", {}, systemd.Runner());
        QString reason;
        // The failed probe makes Available answer false with a reason, and Add then returns an
        // error without writing any unit file.
        QVERIFY(!timers.Available(&reason));
        QVERIFY(reason.contains("not running"));
        QVERIFY(!timers.Add(kDaily).isEmpty());
        QVERIFY(UnitFiles().isEmpty());
    }

    void aRefusedTimerLeavesNoFiles() {
        FakeSystemd systemd;
        // Only the enable call fails, and it comes after the reload; Add must still report the
        // error and leave no unit file behind.
        systemd.enableResult = 1;
        SystemdTimers timers(Units(), "/opt/t/tandix-audio-recorder", {}, systemd.Runner());
        QVERIFY(!timers.Add(kDaily).isEmpty());
        QVERIFY(UnitFiles().isEmpty());
    }

    void theWindowAddsAndDeletesSchedules() {
        FakeSystemd systemd;
        SystemdTimers timers(Units(), "/opt/t/tandix-audio-recorder", {}, systemd.Runner());
        bool ticked = false;
        // The pair of callbacks tells whether "Start recording when Audio Recorder opens" is
        // ticked and ticks it; here both work on the local flag.
        ScheduledTasksWindow window(timers, {[&] { return ticked; }, [&] { ticked = true; }});
        window.show();
        QCOMPARE(window.windowTitle(), QString("Scheduled Tasks"));
        QCOMPARE(window.schedules->count(), 0);

        // Weekdays with no day chosen is refused with a status message; days[0] and days[2] then
        // give the "Mon, Wed" schedule.
        window.weekdays->setChecked(true);
        window.time->setTime(QTime(21, 5));
        window.addButton->click();
        QCOMPARE(window.status->text(), QString("Choose at least one day."));
        window.days[0]->setChecked(true);
        window.days[2]->setChecked(true);
        window.addButton->click();
        window.daily->setChecked(true);
        window.time->setTime(QTime(6, 30));
        window.addButton->click();
        QStringList shown;
        for (int i = 0; i < window.schedules->count(); ++i)
            shown << window.schedules->item(i)->text();
        // The list order is not relied on, so the texts are sorted before comparing.
        shown.sort();
        QCOMPARE(shown, QStringList({"Daily at 06:30", "Mon, Wed at 21:05"}));
        // Each schedule writes a service and a timer, so two schedules give four files.
        QCOMPARE(UnitFiles().size(), 4);

        QVERIFY(!window.deleteButton->isEnabled());
        const qsizetype calls = systemd.calls.size();
        window.schedules->setCurrentRow(0);
        QVERIFY(window.deleteButton->isEnabled());
        // Choosing a row only enables Delete; the call count shows no systemctl command was run.
        QCOMPARE(systemd.calls.size(), calls); // choosing asks systemd nothing
        window.deleteButton->click();
        // Deleting takes away one row and that schedule's two unit files.
        QCOMPARE(window.schedules->count(), 1);
        QCOMPARE(UnitFiles().size(), 2);

        // The reminder offers to tick "Start recording when Audio Recorder opens".
        QVERIFY(window.tickButton->isEnabled());
        // The click calls the second callback, and the button then disables because the first
        // callback now answers true.
        window.tickButton->click();
        QVERIFY(ticked);
        QVERIFY(!window.tickButton->isEnabled());
    }

    void theWindowSaysWhenSchedulesCannotBeMade() {
        FakeSystemd systemd;
        systemd.managerRunning = false;
        SystemdTimers timers(Units(), "/opt/t/tandix-audio-recorder", {}, systemd.Runner());
        ScheduledTasksWindow window(timers, {[] { return true; }, [] {}});
        window.show();
        // The window shows the reason Available gave, and neither adding nor deleting is offered.
        QVERIFY(window.status->text().contains("not running"));
        QVERIFY(!window.addButton->isEnabled());
        QVERIFY(!window.deleteButton->isEnabled());
    }

    void aOncePastTimeIsRefused() {
        FakeSystemd systemd;
        SystemdTimers timers(Units(), "/opt/t/tandix-audio-recorder", {}, systemd.Runner());
        ScheduledTasksWindow window(timers, {[] { return true; }, [] {}});
        window.show();
        window.once->setChecked(true);
        // Today at 00:00 is already past when the test runs, so a one-time schedule there is
        // refused before any unit file is written.
        window.date->setDate(QDate::currentDate());
        window.time->setTime(QTime(0, 0));
        window.addButton->click();
        QCOMPARE(window.status->text(), QString("That time has passed already."));
        QVERIFY(UnitFiles().isEmpty());
    }
};

QTEST_MAIN(TestScheduledTasks)
#include "tst_scheduledtasks.moc"
