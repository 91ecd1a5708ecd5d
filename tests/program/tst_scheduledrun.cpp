// The real program on the private audio server, started the way a scheduled
// task starts it: it records at once, without waiting for anybody, and ends
// by itself after the chosen minutes or the normal way on SIGTERM (logout,
// shutdown), with the recording saved.
#include "platform/testsignal.h"
#include "program/installation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <QScopeGuard>

#include <csignal>
#include <unistd.h>

namespace {

const double kToneDecibels = 20 * std::log10(0.5 / std::sqrt(2.0));
// A server nobody listens on: the program finds no audio server.
const QMap<QString, QString> kNoAudioServer{{"PULSE_SERVER", "unix:/nonexistent/native"}};

// Half a minute of a 1 kHz tone at half scale into the sink that the default
// input records.
bool PlayTone(const Installation& installation, QProcess& player) {
    const QString tone = installation.path("tone.wav");
    if (!WriteSineFile(
            tone, 30, [](double) { return 1000.0; }, 0.5))
        return false;
    player.start("paplay", {"--device=rec_sink", tone});
    return player.waitForStarted();
}

} // namespace

class TestScheduledRun : public QObject {
    Q_OBJECT

  private slots:
    // Signals end the run the normal way: the sound recorded up to then is
    // saved once, and the program exits with status 0 however many come. A
    // message that start-up shows (here the encoder notice) waits for nobody.
    void signalsEndTheRunWithTheRecordingSaved_data() {
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<bool>("encoderNoticeDue");
        QTest::newRow("TERM") << QList<int>{SIGTERM} << false;
        QTest::newRow("TERM and HUP back to back") << QList<int>{SIGTERM, SIGHUP} << false;
        QTest::newRow("INT, encoder notice due") << QList<int>{SIGINT} << true;
    }

    void signalsEndTheRunWithTheRecordingSaved() {
        QFETCH(QList<int>, sent);
        QFETCH(bool, encoderNoticeDue);
        Installation installation("60", {}, {}, encoderNoticeDue);
        QVERIFY(installation.ok());
        QProcess player;
        QVERIFY(PlayTone(installation, player));
        QTest::qWait(300);

        QProcess recorder;
        const QDateTime started = QDateTime::currentDateTime();
        installation.Start(recorder);
        QVERIFY(recorder.waitForStarted());
        const std::optional<QElapsedTimer> capture = installation.WaitForCapture();
        QVERIFY2(capture, qPrintable("nothing was recorded: " + installation.Errors()));
        QTest::qWait(3000);
        QVERIFY2(recorder.state() == QProcess::Running, "the program ended by itself");
        for (int number : sent)
            kill(static_cast<pid_t>(recorder.processId()), number);
        QVERIFY(recorder.waitForFinished(30000));
        const double secondsUntilEnd = capture->elapsed() / 1000.0;
        QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(recorder.exitCode(), 0);
        player.kill();
        player.waitForFinished();

        const SoundFile sound = installation.Recording(started);
        QVERIFY(sound.ok);
        QCOMPARE(sound.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        QCOMPARE(sound.samplesPerSecond, 44100);
        QCOMPARE(sound.channels, 2);
        // From the first sound seen in the file to the signal, and at most
        // until the program had ended.
        QVERIFY2(sound.seconds() >= 2.9 && sound.seconds() <= secondsUntilEnd + 0.2,
                 qPrintable(QString("%1 s recorded, %2 s until the end")
                                .arg(sound.seconds())
                                .arg(secondsUntilEnd)));
        const double level = RmsDecibels(sound, 0.3, sound.seconds() - 0.1);
        QVERIFY2(std::abs(level - kToneDecibels) <= 0.2, qPrintable(QString::number(level)));
        QVERIFY(installation.NothingLeftUnsaved());
        if (encoderNoticeDue)
            QVERIFY2(installation.Errors().contains("bladeenc"), qPrintable(installation.Errors()));
    }

    // A recording cut short by kill -9 (a crash, a power cut) is found at the
    // next start: saved at once, marked as recovered, when nobody is there;
    // kept, its header made true, for the user to choose when somebody is.
    void aRecordingCutShortIsRecovered_data() {
        QTest::addColumn<bool>("unattended");
        QTest::newRow("unattended") << true;
        QTest::newRow("attended") << false;
    }

    void aRecordingCutShortIsRecovered() {
        QFETCH(bool, unattended);
        Installation installation("60");
        QVERIFY(installation.ok());
        QProcess player;
        QVERIFY(PlayTone(installation, player));

        QProcess first;
        installation.Start(first);
        QVERIFY(first.waitForStarted());
        QVERIFY2(installation.WaitForCapture(), qPrintable(installation.Errors()));
        QTest::qWait(1500);
        first.kill();
        QVERIFY(first.waitForFinished());
        const QString unsaved = installation.path("home/data/tandix-audio-recorder/unsaved");
        const QStringList orphans = QDir(unsaved).entryList({"*.wav"}, QDir::Files);
        QCOMPARE(orphans.size(), 1);
        const QString orphan = QDir(unsaved).filePath(orphans.first());
        {
            // As a kill before the first header update leaves it: 0 frames declared.
            constexpr qint64 kDataSizeOffset = 76;
            QFile file(orphan);
            QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(kDataSizeOffset));
            QCOMPARE(file.write(QByteArray(4, '\0')), qint64(4));
        }
        QCOMPARE(ReadSoundFile(orphan).frames, qint64(0));

        if (!unattended)
            QVERIFY(
                installation.Write("program/tndixrec.tdx",
                                   "#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"60\",0,0,0,\"\"\r\n"));
        QProcess second;
        installation.Start(second);
        QVERIFY(second.waitForStarted());
        const QDir recordings(installation.recordings());
        if (unattended)
            QTRY_VERIFY_WITH_TIMEOUT(!recordings.entryList({"*_recovered.wav"}).isEmpty(), 60000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(ReadSoundFile(orphan).frames > 0, 60000);
        kill(static_cast<pid_t>(second.processId()), SIGTERM);
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        player.kill();
        player.waitForFinished();

        const QStringList recovered = recordings.entryList({"*_recovered.wav"});
        const SoundFile sound =
            ReadSoundFile(unattended ? recordings.filePath(recovered.value(0)) : orphan);
        QVERIFY(sound.ok);
        QVERIFY2(sound.seconds() >= 1.4, qPrintable(QString::number(sound.seconds())));
        const double level = RmsDecibels(sound, 0.3, sound.seconds() - 0.1);
        QVERIFY2(std::abs(level - kToneDecibels) <= 0.2, qPrintable(QString::number(level)));
        QCOMPARE(QFile::exists(orphan), !unattended); // nothing deleted without the user's word
        QCOMPARE(recovered.size(), unattended ? 1 : 0);
        if (unattended)
            QVERIFY2(installation.Errors().contains("recovered"),
                     qPrintable(installation.Errors()));
    }

    // The disk that holds the unsaved sound fills up: the scheduled run stops,
    // saves what was kept, says so on stderr and ends.
    void aFullDiskEndsTheRunWithTheSoundKept() {
        if (geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        Installation installation("60");
        QVERIFY(installation.ok());
        const QString data = installation.path("home/data");
        QDir().mkpath(data);
        QProcess mount;
        mount.start("mount", {"-t", "tmpfs", "-o", "size=400k", "tmpfs", data});
        if (!mount.waitForFinished() || mount.exitCode() != 0)
            QSKIP("a tmpfs cannot be mounted here");
        const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {"-l", data}); });

        QProcess recorder;
        installation.Start(recorder);
        QVERIFY(recorder.waitForStarted());
        QVERIFY2(recorder.waitForFinished(60000), "the run did not end when the disk was full");
        QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(recorder.exitCode(), 0);
        const QStringList saved = QDir(installation.recordings()).entryList({"*.wav"});
        QCOMPARE(saved.size(), 1);
        const SoundFile sound = ReadSoundFile(QDir(installation.recordings()).filePath(saved[0]));
        QVERIFY(sound.ok);
        // 400 KiB of CD stereo is about 2.3 s.
        QVERIFY2(sound.seconds() > 1.5 && sound.seconds() < 2.5,
                 qPrintable(QString::number(sound.seconds())));
        QVERIFY2(installation.Errors().contains("is full"), qPrintable(installation.Errors()));
    }

    // Both runs of one minute side by side: one records a minute and ends;
    // one finds no audio server, says so on stderr without waiting, and ends
    // at the chosen minute all the same.
    void oneMinuteRunsEndByThemselves() {
        Installation recording("1");
        Installation withoutServer("1");
        QVERIFY(recording.ok() && withoutServer.ok());
        QProcess recorder;
        QProcess failing;
        const QDateTime started = QDateTime::currentDateTime();
        recording.Start(recorder);
        withoutServer.Start(failing, kNoAudioServer);
        QVERIFY(recorder.waitForStarted() && failing.waitForStarted());
        QElapsedTimer sinceStart;
        sinceStart.start();
        QVERIFY2(recorder.waitForFinished(120000), "the run did not end by itself");
        QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(recorder.exitCode(), 0);
        QVERIFY2(failing.waitForFinished(120000), "the run without a server did not end");
        QCOMPARE(failing.exitStatus(), QProcess::NormalExit);
        QCOMPARE(failing.exitCode(), 0);
        QVERIFY2(sinceStart.elapsed() >= 60000, "the run without a server ended early");

        const SoundFile sound = recording.Recording(started);
        QVERIFY(sound.ok);
        QVERIFY2(std::abs(sound.seconds() - 60) <= 1, qPrintable(QString::number(sound.seconds())));
        QVERIFY(recording.NothingLeftUnsaved());
        QVERIFY2(withoutServer.Errors().contains("Recording could not start"),
                 qPrintable(withoutServer.Errors()));
        QVERIFY(QDir(withoutServer.recordings()).isEmpty());
    }

    // A signal while a message box of an attended start-up waits for a click
    // (no audio server: "No audio devices found on your system.") closes the
    // box and ends the program with status 0 instead of showing the window.
    void aSignalDuringAStartUpMessageEndsTheProgram() {
        Installation attended("60");
        QVERIFY(attended.ok());
        QFile::remove(attended.path("program/tndixrec.tdx"));
        QProcess program;
        attended.Start(program, kNoAudioServer);
        QVERIFY(program.waitForStarted());
        QTest::qWait(3000); // the box is up by then; earlier must end it all the same
        QVERIFY2(program.state() == QProcess::Running, "the program ended by itself");
        kill(static_cast<pid_t>(program.processId()), SIGTERM);
        QVERIFY2(program.waitForFinished(30000), "the signal was lost");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestScheduledRun)
#include "tst_scheduledrun.moc"
