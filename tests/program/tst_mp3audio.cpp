// A scheduled run with "Convert to MP3 after recording stops." and the LAME
// front end from tools/ as the encoder: the MP3 appears beside the WAV and
// decodes to the recording's length.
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
        const SoundFile wav = installation.Recording(started);
        QVERIFY(wav.ok);

        // The encoder goes on by itself after the program has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!installation.SavedFile(".mp3").isEmpty(), 30000);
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
