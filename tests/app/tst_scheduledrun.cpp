// The real program on the private audio server, started the way a scheduled
// task starts it: it records at once, and ends by itself after the chosen
// minutes or the normal way on SIGTERM (logout, shutdown), with the
// recording saved.
#include "app/installation.h"
#include "platform/testsignal.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <csignal>

namespace {

// A sine of peak 0.5 has RMS 0.5/√2 ≈ 0.354, about -9.03 dB of full scale.
const double kToneDecibels = 20 * std::log10(0.5 / std::sqrt(2.0));

} // namespace

class TestScheduledRun : public QObject {
    Q_OBJECT

  private slots:
    void sigtermEndsTheRunWithTheRecordingSaved() {
        // Sixty minutes, so a run that ends within seconds can only have ended through the
        // SIGTERM.
        Installation installation("60");
        QVERIFY(installation.ok());
        const QString tone = installation.path("tone.wav");
        QVERIFY(WriteSineFile(
            tone, 5, [](double) { return 1000.0; }, 0.5));
        QProcess player;
        // The tone goes to rec_sink, and the wait lets it sound before the recorder starts, so the
        // whole recording holds it.
        player.start("paplay", {"--device=rec_sink", tone});
        QVERIFY(player.waitForStarted());
        QTest::qWait(300);

        QProcess recorder;
        const QDateTime started = QDateTime::currentDateTime();
        installation.Start(recorder);
        QVERIFY(recorder.waitForStarted());
        QTest::qWait(3000);
        // Still running after three seconds: a run that had already ended would prove nothing
        // about the signal.
        QVERIFY2(recorder.state() == QProcess::Running, "the program ended by itself");
        kill(static_cast<pid_t>(recorder.processId()), SIGTERM);
        QVERIFY(recorder.waitForFinished(15000));
        // QProcess reports a process killed by the signal as CrashExit, so NormalExit with code 0
        // means the program caught SIGTERM and ended the normal way.
        QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(recorder.exitCode(), 0);
        player.kill();
        player.waitForFinished();

        const SoundFile sound = installation.Recording(started);
        QVERIFY(sound.ok);
        QCOMPARE(sound.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        QCOMPARE(sound.samplesPerSecond, 44100);
        QCOMPARE(sound.channels, 2);
        // About three seconds were recorded; the lower bound leaves room for the program's
        // start-up.
        QVERIFY2(sound.seconds() >= 2.0 && sound.seconds() <= 3.1,
                 qPrintable(QString::number(sound.seconds())));
        // Skips 0.3 s at the start and 0.1 s at the end, where the recording may not hold the full
        // tone.
        const double level = RmsDecibels(sound, 0.3, sound.seconds() - 0.1);
        QVERIFY2(std::abs(level - kToneDecibels) <= 0.2, qPrintable(QString::number(level)));
        QVERIFY(installation.NothingLeftUnsaved());
    }

    void oneMinuteRunEndsByItself() {
        Installation installation("1");
        QVERIFY(installation.ok());
        QProcess recorder;
        const QDateTime started = QDateTime::currentDateTime();
        installation.Start(recorder);
        QVERIFY(recorder.waitForStarted());
        // Ninety seconds cover the one-minute run plus start-up and saving.
        QVERIFY2(recorder.waitForFinished(90000), "the run did not end by itself");
        QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(recorder.exitCode(), 0);

        const SoundFile sound = installation.Recording(started);
        QVERIFY(sound.ok);
        QVERIFY2(std::abs(sound.seconds() - 60) <= 1, qPrintable(QString::number(sound.seconds())));
        QVERIFY(installation.NothingLeftUnsaved());
    }
};

QTEST_GUILESS_MAIN(TestScheduledRun)
#include "tst_scheduledrun.moc"
