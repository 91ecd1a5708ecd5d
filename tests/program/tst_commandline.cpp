// The real program from the command line: --help and --version, refused
// command lines, and a recording without a window on the private audio
// server, which needs no display and writes nothing to the settings.
#include "platform/testsignal.h"
#include "program/installation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <csignal>

namespace {

const double kToneDecibels = 20 * std::log10(0.5 / std::sqrt(2.0));
// No display at all: a program that opened a window would fail.
const QMap<QString, QString> kNoDisplay{
    {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

struct Ran {
    int status = -1;
    QString out;
    QString err;
};

// The program as built, without an audio server and without a display, for
// what ends at once; in `home` when given, else in a fresh one, with
// `changes` to its environment.
Ran RunQuickly(const QStringList& arguments, const QTemporaryDir& home = QTemporaryDir(),
               const QMap<QString, QString>& changes = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("PULSE_SERVER", "unix:/nonexistent/native");
    for (auto it = kNoDisplay.begin(); it != kNoDisplay.end(); ++it)
        environment.insert(it.key(), it.value());
    for (auto it = changes.begin(); it != changes.end(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.start(TANDIX_PROGRAM, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// A 1 kHz tone at half scale into the sink the test's inputs record.
bool PlayTone(const Installation& installation, QProcess& player, int seconds) {
    const QString tone = installation.path("tone.wav");
    if (!WriteSineFile(
            tone, seconds, [](double) { return 1000.0; }, 0.5))
        return false;
    player.start("paplay", {"--device=rec_sink", tone});
    return player.waitForStarted();
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

  private slots:
    void helpAndVersionNeedNoDisplay() {
        const Ran help = RunQuickly({"--help"});
        QCOMPARE(help.status, 0);
        QVERIFY2(help.out.startsWith("Usage: tandix-audio-recorder [OPTION]...\n"),
                 qPrintable(help.out));
        for (const char* option : {"--record", "--minutes", "--no-window", "--version"})
            QVERIFY2(help.out.contains(option), option);
        QCOMPARE(help.err, QString());
        const Ran version = RunQuickly({"--version"});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, "tandix-audio-recorder (Tandix Audio Recorder) 6.0\n");
    }

    // Status 2 and one line on stderr, before anything else happens.
    void refusedCommandLines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("line");
        QTest::newRow("unknown") << QStringList{"--loud"}
                                 << "tandix-audio-recorder: unknown option '--loud' (see --help)";
        QTest::newRow("needs --record") << QStringList{"--minutes", "5"}
                                        << "tandix-audio-recorder: --minutes needs --record "
                                           "(see --help)";
        QTest::newRow("bad value") << QStringList{"--record", "--quality", "high"}
                                   << "tandix-audio-recorder: --quality 'high' is not one of "
                                      "telephone, radio, cd (see --help)";
        QTest::newRow("missing value") << QStringList{"--record", "--minutes"}
                                       << "tandix-audio-recorder: --minutes needs a value "
                                          "(see --help)";
    }

    void refusedCommandLines() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, line);
        const Ran ran = RunQuickly(arguments);
        QCOMPARE(ran.status, 2);
        QCOMPARE(ran.err, line + "\n");
        QCOMPARE(ran.out, QString());
    }

    // The window without a display, on X11 as named or as Qt's own choice
    // outside a Wayland session: one line that says what to do and status 2
    // instead of Qt's abort, before anything is recorded.
    void aWindowWithoutADisplayIsRefused_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("record");
        QTest::newRow("X11") << "xcb" << false;
        QTest::newRow("Qt's choice") << "" << false;
        QTest::newRow("recording") << "" << true;
    }

    void aWindowWithoutADisplayIsRefused() {
        QFETCH(QString, platform);
        QFETCH(bool, record);
        QTemporaryDir home;
        const QString output = home.filePath("out");
        const QStringList arguments =
            record ? QStringList{"--record", "--minutes", "1", "--output", output} : QStringList();
        const Ran ran =
            RunQuickly(arguments, home, {{"QT_QPA_PLATFORM", platform}, {"XDG_SESSION_TYPE", ""}});
        QCOMPARE(ran.status, 2);
        QCOMPARE(ran.err, "tandix-audio-recorder: no display to open the window on (DISPLAY is "
                          "not set): start it in a desktop session, or record without the "
                          "window with --record --no-window\n");
        QCOMPARE(ran.out, QString());
        QVERIFY(!QFile::exists(output));
    }

    // A start that comes after its slot has ended (the computer was off)
    // records nothing, and the scheduled recording's last result says so.
    void aMissedSlotIsNotRecorded() {
        QTemporaryDir home;
        const QString units = home.filePath("config/systemd/user");
        QVERIFY(QDir().mkpath(units));
        const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
        QFile timer(units + "/tandix-recording-test.timer");
        QVERIFY(timer.open(QIODevice::WriteOnly));
        timer.write("[Timer]\nOnCalendar=" + yesterday.toUtf8() +
                    " 08:00:00\nPersistent=true\nUnit=tandix-recording-test.service\n");
        timer.close();
        const Ran ran =
            RunQuickly({"--record", "--no-window", "--scheduled", "tandix-recording-test",
                        "--minutes", "15", "--output", home.filePath("out")},
                       home);
        QCOMPARE(ran.status, 0);
        QVERIFY2(ran.err.contains("Recording not made: The recording of "), qPrintable(ran.err));
        QVERIFY(ran.err.contains(" 08:00 was missed: the computer was off or asleep until "));
        QVERIFY(QDir(home.filePath("out")).isEmpty());
        QFile result(home.filePath("data/tandix-audio-recorder/scheduled/tandix-recording-test"));
        QVERIFY(result.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = result.readAll().split('\n');
        QCOMPARE(lines.value(1), "failed");
        QVERIFY(lines.value(2).contains("was missed"));
    }

    // A recording that the command line asks for goes into its own new
    // folder in its own format and length, with or without the window. The
    // settings (which tick "Start recording when Audio Recorder opens" for 5
    // minutes, and in one row "Start stream when Audio Recorder opens") are
    // untouched and start nothing of their own, and the result is told on
    // stderr where no desktop takes notifications.
    void recordsWhatTheCommandLineAsks_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("window");
        QTest::addColumn<QByteArray>("station"); // in the settings
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("told");
        QTest::newRow("a minute without a window")
            << QStringList{"--record", "--minutes", "1", "--input", "rec_source", "--no-window"}
            << false << QByteArray() << 60 << 44100 << 2 << "Recorded 1:0";
        QTest::newRow("with the window")
            << QStringList{"--record",   "--minutes", "0.05",    "--quality", "radio",
                           "--channels", "mono",      "--input", "rec_source"}
            << true << QByteArray("http://127.0.0.1:9/none.mp3") << 3 << 22050 << 1
            << "Recorded 0:0";
    }

    void recordsWhatTheCommandLineAsks() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, window);
        QFETCH(QByteArray, station);
        QFETCH(int, seconds);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(QString, told);
        Installation installation("5", station);
        QVERIFY(installation.ok());
        const QStringList settingsFiles{
            installation.path(installation.settingsFolder() + "/tndixrec.tdx"),
            installation.path(installation.settingsFolder() + "/tndixrec2.tdx")};
        QList<QByteArray> before;
        for (const QString& file : settingsFiles)
            before << Contents(file);
        QProcess player;
        QVERIFY(PlayTone(installation, player, seconds + 20));
        const QString output = installation.path("from the command line");

        QProcess recorder;
        installation.Start(recorder, window ? QMap<QString, QString>() : kNoDisplay,
                           arguments + QStringList{"--output", output});
        QVERIFY(recorder.waitForStarted());
        QVERIFY2(recorder.waitForFinished(180000), "the run did not end at its limit");
        player.kill();
        player.waitForFinished();
        QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
        QVERIFY2(recorder.exitCode() == 0, qPrintable(installation.Errors()));

        const QStringList saved = QDir(output).entryList({"*.wav"}, QDir::Files);
        QCOMPARE(saved.size(), 1);
        const SoundFile sound = ReadSoundFile(QDir(output).filePath(saved.first()));
        QVERIFY(sound.ok);
        QCOMPARE(sound.samplesPerSecond, rate);
        QCOMPARE(sound.channels, channels);
        // The limit counts the sound in the file in whole seconds, checked
        // once a second.
        QVERIFY2(std::abs(sound.seconds() - seconds) < 1,
                 qPrintable(QString::number(sound.seconds())));
        QVERIFY(std::abs(RmsDecibels(sound, 1, seconds - 1) - kToneDecibels) < 0.5);

        QVERIFY(QDir(installation.recordings()).isEmpty());
        for (qsizetype i = 0; i < settingsFiles.size(); ++i)
            QCOMPARE(Contents(settingsFiles[i]), before[i]);
        QVERIFY(installation.NothingLeftUnsaved());
        const QString errors = installation.Errors();
        QVERIFY2(errors.contains("Recording saved: " + told), qPrintable(errors));
        QVERIFY(errors.contains(saved.first()));
        QVERIFY2(station.isEmpty() || !errors.contains(station), qPrintable(errors));
    }

    // Ctrl+C or SIGTERM ends a run without a window with what was recorded
    // saved.
    void aSignalSavesTheRecording() {
        Installation installation({});
        QVERIFY(installation.ok());
        QProcess player;
        QVERIFY(PlayTone(installation, player, 30));
        const QString output = installation.path("out");
        QProcess recorder;
        installation.Start(recorder, kNoDisplay, {"--record", "--no-window", "--output", output});
        QVERIFY(recorder.waitForStarted());
        QVERIFY2(installation.WaitForCapture(), qPrintable(installation.Errors()));
        QTest::qWait(2000);
        kill(static_cast<pid_t>(recorder.processId()), SIGTERM);
        QVERIFY(recorder.waitForFinished(60000));
        player.kill();
        player.waitForFinished();
        QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(recorder.exitCode(), 0);
        const QStringList saved = QDir(output).entryList({"*.wav"}, QDir::Files);
        QCOMPARE(saved.size(), 1);
        const SoundFile sound = ReadSoundFile(QDir(output).filePath(saved.first()));
        QVERIFY(sound.ok && sound.seconds() >= 1.5);
        QVERIFY(installation.NothingLeftUnsaved());
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
