// The real program on the private audio server: a scheduled start records at
// once, and SIGTERM (logout, shutdown) ends it with the recording saved.
#include "platform/testsignal.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <csignal>

class TestScheduledRun : public QObject {
    Q_OBJECT

  private slots:
    void scheduledStartRecordsUntilSigterm() {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("program");
        QDir(dir.path()).mkpath("My Recordings");
        QDir(dir.path()).mkpath("home");
        const QString program = dir.filePath("program/tandix-audio-recorder");
        QVERIFY(QFile::copy(TANDIX_PROGRAM, program));
        QFile settings(dir.filePath("program/tndixrec.tdx"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"60\",0,1,0,\"\"\r\n");
        settings.close();
        QFile folder(dir.filePath("program/tndixrec2.tdx"));
        QVERIFY(folder.open(QIODevice::WriteOnly));
        folder.write("\"" + QFile::encodeName(dir.filePath("My Recordings")) + "\"\r\n");
        folder.close();

        const QString tone = dir.filePath("tone.wav");
        QVERIFY(WriteSineFile(
            tone, 5, [](double) { return 1000.0; }, 0.5));
        QProcess player;
        player.start("paplay", {"--device=rec_sink", tone});
        QVERIFY(player.waitForStarted());
        QTest::qWait(300);

        QProcess recorder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", dir.filePath("home"));
        environment.insert("XDG_DATA_HOME", dir.filePath("home/data"));
        recorder.setProcessEnvironment(environment);
        recorder.setProcessChannelMode(QProcess::ForwardedChannels);
        const QDateTime started = QDateTime::currentDateTime();
        recorder.start(program, {});
        QVERIFY(recorder.waitForStarted());
        QTest::qWait(3000);
        QVERIFY2(recorder.state() == QProcess::Running, "the program ended by itself");
        kill(static_cast<pid_t>(recorder.processId()), SIGTERM);
        QVERIFY(recorder.waitForFinished(15000));
        QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(recorder.exitCode(), 0);
        player.kill();
        player.waitForFinished();

        const QStringList saved = QDir(dir.filePath("My Recordings")).entryList(QDir::Files);
        QCOMPARE(saved.size(), 1);
        const QRegularExpression name(
            R"(^TandixRecording_(\d\d-\d\d-\d{4}_\d\d-\d\d)to\d\d-\d\d\.wav$)");
        const QRegularExpressionMatch match = name.match(saved.first());
        QVERIFY2(match.hasMatch(), qPrintable(saved.first()));
        QVERIFY(match.captured(1) == started.toString("MM-dd-yyyy_HH-mm") ||
                match.captured(1) == started.addSecs(60).toString("MM-dd-yyyy_HH-mm"));

        const SoundFile sound = ReadSoundFile(dir.filePath("My Recordings/" + saved.first()));
        QVERIFY(sound.ok);
        QCOMPARE(sound.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        QCOMPARE(sound.samplesPerSecond, 44100);
        QCOMPARE(sound.channels, 2);
        QVERIFY2(sound.seconds() >= 2.0 && sound.seconds() <= 3.1,
                 qPrintable(QString::number(sound.seconds())));
        const double level = RmsDecibels(sound, 0.3, sound.seconds() - 0.1);
        QVERIFY2(std::abs(level - 20 * std::log10(0.5 / std::sqrt(2.0))) <= 0.2,
                 qPrintable(QString::number(level)));
        QVERIFY(QDir(dir.filePath("home/data/tandix-audio-recorder/unsaved")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestScheduledRun)
#include "tst_scheduledrun.moc"
