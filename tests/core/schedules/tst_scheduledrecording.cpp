// Scheduled recordings as systemd units and back, the slot a late start
// records, and the last results.
#include "core/schedules/scheduledrecording.h"
#include "core/schedules/scheduleresults.h"
#include "core/schedules/scheduleslot.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Registering the type lets QTest hold a Schedule in a data column and fetch it back with QFETCH.
Q_DECLARE_METATYPE(Schedule)
Q_DECLARE_METATYPE(ScheduledRecording)

namespace {

// The date is set only for the one-off schedule, and the weekday list only for the weekday
// schedule. The daily ones leave both empty, so reading them back must give those same empty
// values for the equality checks to pass.
const Schedule kOnce{Schedule::Repeat::Once, QDate(2026, 12, 24), QTime(20, 0), {}};
const Schedule kDaily{Schedule::Repeat::Daily, {}, QTime(6, 30), {}};
const Schedule kMonWed{Schedule::Repeat::Weekdays, {}, QTime(21, 5), {Qt::Monday, Qt::Wednesday}};
// This schedule starts at 23:50, so a 30-minute slot runs past midnight to 00:20 the next day.
const Schedule kLateNight{Schedule::Repeat::Daily, {}, QTime(23, 50), {}};

// MultilineOption lets ^ and $ match at each line of the unit, so this finds the ExecStart line
// wherever it sits. It returns the text after "ExecStart=" on the first such line, or an empty
// string if there is none.
QString ExecStart(const QString& service) {
    return QRegularExpression("^ExecStart=(.*)$", QRegularExpression::MultilineOption)
        .match(service)
        .captured(1);
}

// 2026-12-17 is a Thursday.
QDateTime At(int day, int hour, int minute) {
    // Days are days of December 2026, given in local time. Counting from Thursday the 17th, the
    // 16th is a Wednesday, the 18th a Friday and the 21st a Monday.
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

} // namespace

class TestScheduledRecording : public QObject {
    Q_OBJECT

  private slots:
    // Each row holds a schedule, the OnCalendar expression it must become and the text shown for
    // it. A repeating schedule puts wildcards in the date, and only the weekday kind adds a
    // comma-separated day list in front.
    void schedulesBecomeCalendarExpressions_data() {
        QTest::addColumn<Schedule>("schedule");
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("description");
        QTest::newRow("once") << kOnce << "2026-12-24 20:00:00"
                              << "Once on Thu 24 Dec 2026 at 20:00";
        QTest::newRow("daily") << kDaily << "*-*-* 06:30:00"
                               << "Daily at 06:30";
        QTest::newRow("weekdays") << kMonWed << "Mon,Wed *-*-* 21:05:00"
                                  << "Mon, Wed at 21:05";
    }

    // The last comparison goes the other way, from calendar to schedule. It depends on the
    // expression carrying everything the schedule holds.
    void schedulesBecomeCalendarExpressions() {
        QFETCH(Schedule, schedule);
        QFETCH(QString, calendar);
        QFETCH(QString, description);
        QCOMPARE(CalendarExpression(schedule), calendar);
        QCOMPARE(DescribeSchedule(schedule), description);
        QCOMPARE(ScheduleFromCalendar(calendar), schedule);
    }

    // Each kind of schedule with what it records: the units read back as
    // they were written, and systemd itself finds nothing wrong in them.
    void unitsCarryTheRecording_data() {
        // Each recording is a schedule, the wake flag and an optional request. Only the request
        // fields a row sets appear as options, each word quoted on its own, after the unit name
        // that follows --scheduled.
        QTest::addColumn<ScheduledRecording>("recording");
        QTest::addColumn<QString>("execStart");
        QTest::newRow("daily station")
            << ScheduledRecording{kDaily, false,
                                  RecordingRequest{.minutes = 15,
                                                   .stream = "http://radio.example/news?x=1"}}
            << "\"/usr/bin/tandix-audio-recorder\" \"--record\" \"--no-window\" \"--scheduled\" "
               "\"tandix-recording-1\" \"--minutes\" \"15\" \"--stream\" "
               "\"http://radio.example/news?x=1\"";
        // Waking is set here, so the timer must carry WakeSystem=true.
        QTest::newRow("weekdays input, woken")
            << ScheduledRecording{kMonWed, true,
                                  RecordingRequest{.minutes = 90,
                                                   .quality = Quality::Radio,
                                                   .channels = Channels::Mono,
                                                   .format = "wav",
                                                   .input = "alsa_input.usb-Mic-00.mono"}}
            << "\"/usr/bin/tandix-audio-recorder\" \"--record\" \"--no-window\" \"--scheduled\" "
               "\"tandix-recording-1\" \"--minutes\" \"90\" \"--quality\" \"radio\" "
               "\"--channels\" \"mono\" \"--format\" \"wav\" \"--input\" "
               "\"alsa_input.usb-Mic-00.mono\"";
        // Quotes, backslashes, systemd's specifiers and variables stay as
        // they are.
        QTest::newRow("once, a folder systemd would change")
            << ScheduledRecording{kOnce, false,
                                  RecordingRequest{.minutes = 0.5,
                                                   .input = "monitor",
                                                   .output = "/home/a/My \"100%\" $HOME \\x"}}
            << "\"/usr/bin/tandix-audio-recorder\" \"--record\" \"--no-window\" \"--scheduled\" "
               "\"tandix-recording-1\" \"--minutes\" \"0.5\" \"--input\" \"monitor\" "
               "\"--output\" \"/home/a/My \\\"100%%\\\" $$HOME \\\\x\"";
        // With no request, the command is only the quoted program. This is the form older units
        // have, and reading it back must give no request.
        QTest::newRow("the main window's settings")
            << ScheduledRecording{kDaily, false, std::nullopt}
            << "\"/usr/bin/tandix-audio-recorder\"";
    }

    void unitsCarryTheRecording() {
        QFETCH(ScheduledRecording, recording);
        QFETCH(QString, execStart);
        // The timer names the service it starts, so both must use the same unit name.
        const QString timer = TimerUnitText(recording, "tandix-recording-1.service");
        // The environment pairs are written into the service, but only its ExecStart line is
        // checked here.
        QString service =
            ServiceUnitText("/usr/bin/tandix-audio-recorder", "tandix-recording-1", recording,
                            {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "xcb"}});
        QCOMPARE(ExecStart(service), execStart);
        // Persistent=true has systemd run a start that was missed while the machine was off once
        // it is back up. That late start is the case DecideSlot handles.
        QVERIFY(timer.contains("\nPersistent=true\n"));
        QVERIFY(timer.contains(recording.wake ? "\nWakeSystem=true\n" : "\nWakeSystem=false\n"));
        // This is the round trip: parsing both unit texts must rebuild the whole recording, the
        // request included.
        QCOMPARE(ScheduledRecordingFromUnits(timer, service), recording);

        // The checks above have already run when the test is skipped here.
        const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
        if (analyze.isEmpty())
            QSKIP("systemd-analyze is not installed");
        QTemporaryDir dir;
        QFile timerFile(dir.filePath("tandix-recording-1.timer"));
        QFile serviceFile(dir.filePath("tandix-recording-1.service"));
        QVERIFY(timerFile.open(QIODevice::WriteOnly) && serviceFile.open(QIODevice::WriteOnly));
        timerFile.write(timer.toUtf8());
        // The program path is swapped for /bin/true so systemd-analyze finds an executable in
        // ExecStart whether or not the recorder is installed. This edits the service text in
        // place, after the round trip above has used it.
        serviceFile.write(service.replace("/usr/bin/tandix-audio-recorder", "/bin/true").toUtf8());
        // Closing flushes both files before systemd-analyze reads them.
        timerFile.close();
        serviceFile.close();
        QProcess verify;
        verify.setProcessChannelMode(QProcess::MergedChannels);
        // --man=no keeps verify from looking up manual pages.
        verify.start(analyze, {"verify", "--man=no", timerFile.fileName(), serviceFile.fileName()});
        QVERIFY(verify.waitForFinished(20000));
        const QString output = QString::fromLocal8Bit(verify.readAll());
        // Only messages naming these units fail the test. Complaints about other units on the
        // machine are ignored, and the full output is shown on failure.
        QVERIFY2(!output.contains("tandix-recording-1"), qPrintable(output));
    }

    // Units that older versions wrote start the program without options:
    // they record with the main window's settings.
    void olderTimersReadBack() {
        // This timer has neither Persistent= nor WakeSystem= lines, so waking must read back as
        // off.
        const QString timer = "[Unit]\n"
                              "Description=Tandix Audio Recorder: scheduled recording, Mon, Wed "
                              "at 21:05\n\n"
                              "[Timer]\nOnCalendar=Mon,Wed *-*-* 21:05:00\n"
                              "Unit=tandix-recording-20261201-100000.service\n\n"
                              "[Install]\nWantedBy=timers.target\n";
        // The quoted path holds a space, an escaped percent sign and escaped quotes. It has no
        // options after it, so reading it must find no request.
        const QString service =
            "[Unit]\nDescription=Tandix Audio Recorder: scheduled recording\n\n"
            "[Service]\nType=simple\nEnvironment=\"DISPLAY=:0\"\n"
            "ExecStart=\"/opt/My Apps/100%% \\\"t\\\"/tandix-audio-recorder\"\n";
        const std::optional<ScheduledRecording> read = ScheduledRecordingFromUnits(timer, service);
        QVERIFY(read);
        QCOMPARE(read->schedule, kMonWed);
        QVERIFY(!read->wake);
        QVERIFY(!read->request);
        // The reader does not accept a calendar shorthand such as "hourly", so there is no
        // recording.
        QVERIFY(!ScheduledRecordingFromUnits("[Timer]\nOnCalendar=hourly\n", service));
    }

    // A run started at `now` records the rest of the latest slot, or nothing
    // once that slot has ended.
    void theRestOfTheSlot_data() {
        QTest::addColumn<Schedule>("schedule");
        QTest::addColumn<double>("minutes");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("slotStart");
        QTest::addColumn<qint64>("remainingMs");
        const Schedule once{Schedule::Repeat::Once, QDate(2026, 12, 17), QTime(8, 0), {}};
        // The slot runs from 08:00 to 08:15. At 08:05 there are 10 minutes left, which is 600000
        // ms.
        QTest::newRow("on time") << once << 15.0 << At(17, 8, 0) << At(17, 8, 0) << 900000LL;
        QTest::newRow("inside") << once << 15.0 << At(17, 8, 5) << At(17, 8, 0) << 600000LL;
        // The end is exclusive: at 08:15 exactly nothing is left to record.
        QTest::newRow("at its end") << once << 15.0 << At(17, 8, 15) << At(17, 8, 0) << 0LL;
        QTest::newRow("long after") << once << 15.0 << At(18, 9, 0) << At(17, 8, 0) << 0LL;
        // Before the first start there is no latest slot, so the start is a null QDateTime.
        QTest::newRow("before the first start")
            << once << 15.0 << At(17, 7, 59) << QDateTime() << 0LL;
        // The slot started at 23:50 on the 17th and ends at 00:20. At 00:05 there are 15 minutes
        // left, which is 900000 ms.
        QTest::newRow("over midnight")
            << kLateNight << 30.0 << At(18, 0, 5) << At(17, 23, 50) << 900000LL;
        // Thursday's latest slot is Wednesday at 21:05, which ended at 22:05 that day. Its start
        // is still reported, but nothing is recorded.
        QTest::newRow("weekday slot ended a day ago")
            << kMonWed << 60.0 << At(17, 21, 0) << At(16, 21, 5) << 0LL;
        // On Wednesday at 21:35 the run is 30 minutes into a 60-minute slot, so 1800000 ms remain.
        QTest::newRow("weekday inside")
            << kMonWed << 60.0 << At(16, 21, 35) << At(16, 21, 5) << 1800000LL;
    }

    void theRestOfTheSlot() {
        QFETCH(Schedule, schedule);
        QFETCH(double, minutes);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, slotStart);
        QFETCH(qint64, remainingMs);
        const SlotDecision decision = DecideSlot(schedule, minutes, now);
        QCOMPARE(decision.slotStart, slotStart);
        QCOMPARE(decision.remainingMs, remainingMs);
        // Recording is wanted exactly when some time remains.
        QCOMPARE(decision.record, remainingMs > 0);
    }

    void nextStarts_data() {
        QTest::addColumn<Schedule>("schedule");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("next");
        QTest::newRow("once, ahead") << kOnce << At(17, 12, 0) << At(24, 20, 0);
        // At its exact start time the one-off start is no longer next, so the next start must lie
        // strictly after now.
        QTest::newRow("once, passed") << kOnce << At(24, 20, 0) << QDateTime();
        QTest::newRow("daily, later today") << kDaily << At(17, 6, 0) << At(17, 6, 30);
        // At 06:30 sharp today's start counts as passed, so the next one is tomorrow.
        QTest::newRow("daily, tomorrow") << kDaily << At(17, 6, 30) << At(18, 6, 30);
        // From Thursday, Wednesday has passed, so the next start is Monday the 21st.
        QTest::newRow("weekdays, next Monday") << kMonWed << At(17, 9, 0) << At(21, 21, 5);
    }

    void nextStarts() {
        QFETCH(Schedule, schedule);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, next);
        // value_or turns "no next start" into a null QDateTime, which is what the rows hold.
        QCOMPARE(NextStart(schedule, now).value_or(QDateTime()), next);
    }

    void resultsAreKeptPerSchedule() {
        QTemporaryDir dir;
        // The results folder does not exist yet. The writes below have to create it, and the later
        // results/c file relies on it.
        const ScheduleResults results(dir.filePath("results"));
        // The arrow in the text must survive the write and the read.
        const ScheduleResult recorded{At(17, 8, 15), true, "Recorded 15:00 of a → b.wav"};
        const ScheduleResult failed{At(17, 9, 0), false, "Not recorded: the input\nwas gone"};
        QVERIFY(results.Write("a", recorded));
        QVERIFY(results.Write("b", failed));
        QCOMPARE(results.Read("a"), recorded);
        // A line break in the text is read back as a space.
        QCOMPARE(results.Read("b")->text, "Not recorded: the input was gone");
        // A second write for the same schedule replaces the first one.
        QVERIFY(results.Write("a", failed)); // the last one counts
        QCOMPARE(results.Read("a")->recorded, false);
        results.Remove("a");
        QVERIFY(!results.Read("a"));
        QFile garbage(dir.filePath("results/c"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("nonsense");
        garbage.close();
        // A file whose contents do not parse gives no result.
        QVERIFY(!results.Read("c"));
    }
};

// The test uses QCoreApplication, so it needs no display.
QTEST_GUILESS_MAIN(TestScheduledRecording)
#include "tst_scheduledrecording.moc"
