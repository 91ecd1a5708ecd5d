// Runs with "Convert to MP3 after recording stops." and the LAME front end
// from tools/ as the encoder, started by the settings and by the command line
// without a window: the MP3 appears beside the WAV and decodes to the
// recording's length.
#include "program/installation.h"

#include <QTest>

#include <csignal>

class TestMp3Audio : public QObject {
    Q_OBJECT

  private slots:
    void aScheduledRunLeavesAnMp3BesideTheWav() {
        Installation installation("60", {}, TANDIX_SOURCE_DIR "/tools/bladeenc");
        QVERIFY(installation.ok());
        QProcess recorder;
        const QDateTime started = QDateTime::currentDateTime();
        installation.Start(recorder);
        QVERIFY(recorder.waitForStarted());
        QTest::qWait(3000);
        kill(static_cast<pid_t>(recorder.processId()), SIGTERM);
        QVERIFY(recorder.waitForFinished(15000));
        QCOMPARE(recorder.exitCode(), 0);
        // The encoder goes on by itself after the program has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!installation.SavedFile(".mp3").isEmpty(), 30000);
        CompareMp3WithWav(installation, started);
    }

    // The command line reads the same setup: its run converts too, and ends
    // once the MP3 is written.
    void aRunWithoutAWindowLeavesAnMp3BesideTheWav() {
        Installation installation("", {}, TANDIX_SOURCE_DIR "/tools/bladeenc");
        QVERIFY(installation.ok());
        QProcess recorder;
        const QDateTime started = QDateTime::currentDateTime();
        installation.Start(recorder, {},
                           {"--record", "--no-window", "--minutes", "0.05"}); // 3 seconds
        QVERIFY(recorder.waitForStarted());
        QVERIFY(recorder.waitForFinished(60000));
        QCOMPARE(recorder.exitCode(), 0);
        QVERIFY2(!installation.SavedFile(".mp3").isEmpty(), qPrintable(installation.Errors()));
        CompareMp3WithWav(installation, started);
    }

  private:
    static void CompareMp3WithWav(const Installation& installation, const QDateTime& started) {
        const SoundFile wav = installation.Recording(started);
        QVERIFY(wav.ok);
        const QString decoded = installation.path("decoded.wav");
        QCOMPARE(QProcess::execute(
                     "lame", {"--quiet", "--decode", installation.SavedFile(".mp3"), decoded}),
                 0);
        const SoundFile mp3 = ReadSoundFile(decoded);
        QVERIFY(mp3.ok);
        QVERIFY2(std::abs(mp3.seconds() - wav.seconds()) <= 0.1,
                 qPrintable(QString("%1 s of %2 s").arg(mp3.seconds()).arg(wav.seconds())));
    }
};

QTEST_GUILESS_MAIN(TestMp3Audio)
#include "tst_mp3audio.moc"
