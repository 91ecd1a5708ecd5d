// The command lines of the desktop shortcuts, the schedule's systemd units,
// and how the Linux program starter reads command lines.
#include "core/desktop/desktoplinks.h"
#include "core/desktop/schedule.h"
#include "platform/linux/processstarter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Registers Schedule with Qt's meta-type system so it can be a QTest data column and read with
// QFETCH.
Q_DECLARE_METATYPE(Schedule)

class TestDesktop : public QObject {
    Q_OBJECT

  private slots:
    void recordingControlCommandLines_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("command");
        QTest::newRow("XP") << "XP"
                            << "C:\\WINDOWS"
                            << "C:\\WINDOWS/SYSTEM32/SNDVOL32.EXE -R";
        // For 98 the tool sits directly in the folder, without SYSTEM32.
        QTest::newRow("98") << "98"
                            << "C:\\WINDOWS"
                            << "C:\\WINDOWS/SNDVOL32.EXE -R";
        QTest::newRow("2000") << "2000"
                              << "/win"
                              << "/win/SYSTEM32/SNDVOL32.EXE -R";
        // Vista uses SNDVOL.EXE instead, and the VISTA row shows the version matches regardless of
        // case.
        QTest::newRow("Vista") << "Vista"
                               << "/win"
                               << "/win/SYSTEM32/SNDVOL.EXE -R";
        QTest::newRow("VISTA") << "VISTA"
                               << "/win"
                               << "/win/SYSTEM32/SNDVOL.EXE -R";
        // An unrecognised version takes the same form as the 98 row, and an empty folder leaves
        // only the leading slash.
        QTest::newRow("Linux: Failed, no folder") << "Failed"
                                                  << ""
                                                  << "/SNDVOL32.EXE -R";
    }

    void recordingControlCommandLines() {
        QFETCH(QString, version);
        QFETCH(QString, folder);
        QFETCH(QString, command);
        QCOMPARE(RecordingControlCommand(version, folder), command);
    }

    void recordingsFolderAndWebCommandLines() {
        // With "empty" as the file name only the folder command comes back, while a real file adds
        // a second command that opens it.
        QCOMPARE(RecordingsFolderCommands("/home/me/My Music", "empty"),
                 QStringList{"Explorer.exe /home/me/My Music"});
        QCOMPARE(RecordingsFolderCommands("/home/me/My Music", "TandixRecording_a.wav"),
                 QStringList({"Explorer.exe /home/me/My Music",
                              "Explorer.exe /home/me/My Music/TandixRecording_a.wav"}));
        // The update page's command joins kWebSite with a fixed page name behind the "explorer "
        // prefix.
        QCOMPARE(WebPageCommand(MakerSettings::kUpdatePage),
                 "explorer " + MakerSettings::kWebSite + "/downloadtherecordersoftware4B.html");
    }

    void schedulesBecomeCalendarExpressions_data() {
        QTest::addColumn<Schedule>("schedule");
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("description");
        // A one-off schedule maps to a full date and time, and its description names the weekday.
        QTest::newRow("once") << Schedule{Schedule::Repeat::Once,
                                          QDate(2026, 12, 24),
                                          QTime(20, 0),
                                          {}}
                              << "2026-12-24 20:00:00"
                              << "Once on Thu 24 Dec 2026 at 20:00";
        QTest::newRow("daily") << Schedule{Schedule::Repeat::Daily, {}, QTime(6, 30), {}}
                               << "*-*-* 06:30:00"
                               << "Daily at 06:30";
        // Only the chosen days appear, as a comma-separated prefix that systemd reads as a weekday
        // filter.
        QTest::newRow("weekdays") << Schedule{Schedule::Repeat::Weekdays,
                                              {},
                                              QTime(21, 5),
                                              {Qt::Monday, Qt::Wednesday}}
                                  << "Mon,Wed *-*-* 21:05:00"
                                  << "Mon, Wed at 21:05";
    }

    void schedulesBecomeCalendarExpressions() {
        QFETCH(Schedule, schedule);
        QFETCH(QString, calendar);
        QFETCH(QString, description);
        QCOMPARE(CalendarExpression(schedule), calendar);
        QCOMPARE(DescribeSchedule(schedule), description);
        // Both the expression and a generated timer unit must parse back to an equal Schedule, so
        // the writing and reading functions stay inverse.
        QCOMPARE(ScheduleFromCalendar(calendar), schedule);
        QCOMPARE(ScheduleFromTimerUnit(TimerUnitText(schedule, "x.service")), schedule);

        // systemd itself reads the expression, and the units pass its check.
        const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
        // The checks above have already run, so only the check by systemd itself is skipped.
        if (analyze.isEmpty())
            QSKIP("systemd-analyze is not installed");
        QProcess check;
        // systemd-analyze calendar exits with a non-zero code when it cannot parse the expression.
        check.start(analyze, {"calendar", calendar});
        QVERIFY(check.waitForFinished());
        QCOMPARE(check.exitCode(), 0);
        QTemporaryDir dir;
        QFile timer(dir.filePath("tandix-recording-test.timer"));
        QFile service(dir.filePath("tandix-recording-test.service"));
        // Both units share a base name, so the timer's target, tandix-recording-test.service, is
        // the service file written beside it.
        QVERIFY(timer.open(QIODevice::WriteOnly) && service.open(QIODevice::WriteOnly));
        timer.write(TimerUnitText(schedule, "tandix-recording-test.service").toUtf8());
        // An environment value holding semicolons is included, so verify also checks how
        // ServiceUnitText writes such a value.
        service.write(ServiceUnitText("/bin/true", {{"DISPLAY", ":0"},
                                                    {"QT_QPA_PLATFORM", "wayland;xcb;offscreen"}})
                          .toUtf8());
        timer.close();
        service.close();
        QProcess verify;
        // Merged channels let warnings printed on stderr be searched as well.
        verify.setProcessChannelMode(QProcess::MergedChannels);
        // --man=no skips checking the man pages the units point to.
        verify.start(analyze, {"verify", "--man=no", timer.fileName(), service.fileName()});
        QVERIFY(verify.waitForFinished(20000));
        const QString output = QString::fromLocal8Bit(verify.readAll());
        // The output may mention other units on the machine, and only a line naming these two
        // fails the test.
        QVERIFY2(!output.contains("tandix-recording-test"),
                 qPrintable(output)); // no complaint about our units
    }

    void serviceQuotesTheProgramPath() {
        const QString text =
            ServiceUnitText("/opt/My Apps/100% \"tandix\"/tandix-audio-recorder", {});
        // In ExecStart a percent sign is doubled to escape systemd's specifiers, and the path is
        // double-quoted with its inner quotes backslash-escaped, so the blank stays inside one
        // argument.
        QVERIFY(text.contains(
            "ExecStart=\"/opt/My Apps/100%% \\\"tandix\\\"/tandix-audio-recorder\"\n"));
    }

    void commandLinesMapToTheDesktop_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("target");
        const int open = int(DesktopAction::Kind::Open);
        QTest::newRow("folder with blanks")
            << "Explorer.exe /home/me/My Music" << open << "/home/me/My Music";
        QTest::newRow("web page") << "explorer https://a.example/x.html" << open
                                  << "https://a.example/x.html";
        // Both the 98-style and the Vista-style commands from the first test map to RecordingMixer
        // with an empty target.
        QTest::newRow("Volume Control")
            << "/SNDVOL32.EXE -R" << int(DesktopAction::Kind::RecordingMixer) << "";
        QTest::newRow("Vista's") << "C:\\WINDOWS/SYSTEM32/SNDVOL.EXE -R"
                                 << int(DesktopAction::Kind::RecordingMixer) << "";
        // Anything else is a program whose target is the executable alone, without its arguments.
        QTest::newRow("a program") << "/opt/t/bladeenc -128 /x/*.wav"
                                   << int(DesktopAction::Kind::Program) << "/opt/t/bladeenc";
    }

    void commandLinesMapToTheDesktop() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, target);
        // The text is first split into a CommandLine, and ResolveDesktopAction chooses the kind
        // from that.
        const DesktopAction action = ResolveDesktopAction(SplitCommandLine(text));
        QCOMPARE(int(action.kind), kind);
        QCOMPARE(action.target, target);
    }

    // The Volume Control's recording view opens the desktop's mixer on its
    // input page; with no mixer installed, starting fails.
    void theRecordingViewStartsTheDesktopMixer() {
        QTemporaryDir bin;
        const QByteArray path = qgetenv("PATH");
        // PATH is narrowed to an empty folder so no pavucontrol can be found, which makes the
        // first Start fail.
        qputenv("PATH", QFile::encodeName(bin.path()));
        ProcessStarter starter;
        QVERIFY(
            !starter.Start(SplitCommandLine("/SNDVOL32.EXE -R"), ProgramStarter::Style::Normal));

        QFile mixer(bin.filePath("pavucontrol"));
        QVERIFY(mixer.open(QIODevice::WriteOnly));
        // A script named pavucontrol that writes its arguments to pavucontrol.args beside itself.
        mixer.write("#!/bin/sh\necho \"$@\" > \"$0.args\"\n");
        mixer.close();
        // Without owner execute permission the script could not be run through PATH.
        mixer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(starter.Start(SplitCommandLine("/SNDVOL32.EXE -R"), ProgramStarter::Style::Normal));
        qputenv("PATH", path);
        auto written = [&bin] {
            QFile args(bin.filePath("pavucontrol.args"));
            return args.open(QIODevice::ReadOnly) ? args.readAll() : QByteArray();
        };
        // The script runs in its own process, so the file is polled until it holds the single
        // argument --tab=4.
        QTRY_COMPARE(written(), QByteArray("--tab=4\n"));
    }

    void programsStartWithoutAShell() {
        QTemporaryDir dir;
        ProcessStarter starter;
        // The name holds a blank, a semicolon and shell syntax, and a shell would split it and run
        // the echo.
        const QString marker = dir.filePath("a b; echo injected > c");

        CommandLine command{"", "/usr/bin/touch", {marker}};
        QVERIFY(starter.Start(command, ProgramStarter::Style::Minimized));
        // A file of exactly this name appears only if touch got the whole path as one argument.
        QTRY_VERIFY(QFile::exists(marker)); // one argument, taken as it is
        // A missing executable must make Start return false.
        QVERIFY(!starter.Start({"", dir.filePath("no-such-program"), {}},
                               ProgramStarter::Style::Normal));
    }
};

QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
