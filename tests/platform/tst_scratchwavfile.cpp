// The scratch file's header, read back by libsndfile as any player would.
#include "platform/linux/scratchwavfile.h"
#include "platform/testsignal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

class TestScratchWavFile : public QObject {
    Q_OBJECT

  private slots:
    void headerFollowsTheSound_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        QTest::addColumn<qint64>("riffLimit");
        QTest::addColumn<int>("container");
        QTest::newRow("8-bit mono, odd length")
            << 8 << 1 << ScratchWavFile::kRiffLimit << int(SF_FORMAT_WAV);
        QTest::newRow("16-bit stereo")
            << 16 << 2 << ScratchWavFile::kRiffLimit << int(SF_FORMAT_WAV);
        // Past the limit the file turns into RF64; a small limit stands in for 4 GiB.
        QTest::newRow("past the limit") << 16 << 2 << qint64(20000) << int(SF_FORMAT_RF64);
    }

    void headerFollowsTheSound() {
        QFETCH(int, bits);
        QFETCH(int, channels);
        QFETCH(qint64, riffLimit);
        QFETCH(int, container);
        QTemporaryDir dir;
        const AudioFormat format{11025, channels, bits};
        auto file = ScratchWavFile::Create(dir.path(), format, riffLimit);
        QVERIFY(file);

        // 0.5 s and one frame of a ramp, so every sample is known.
        const qint64 frames = 11025 / 2 + 1;
        QByteArray sound(frames * format.bytesPerFrame(), Qt::Uninitialized);
        for (qsizetype i = 0; i < sound.size(); ++i)
            sound[i] = char(i % 251);
        QVERIFY(file->Append(sound.constData(), sound.size()));

        // The header is already current: a copy taken now plays.
        const QString copy = dir.filePath("copy.wav");
        QVERIFY(QFile::copy(file->path(), copy));
        QCOMPARE(ReadSoundFile(copy).frames, frames);

        QVERIFY(file->Finish());
        const SoundFile done = ReadSoundFile(file->path());
        QVERIFY(done.ok);
        QCOMPARE(done.format, container | (bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16));
        QCOMPARE(done.channels, channels);
        QCOMPARE(done.samplesPerSecond, 11025);
        QCOMPARE(done.frames, frames);
        QFile raw(file->path());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QCOMPARE(raw.size() % 2, 0); // an odd data chunk is padded
        QVERIFY(raw.seek(80));
        QCOMPARE(raw.read(sound.size()), sound);
    }

    void discardRemovesTheFile() {
        QTemporaryDir dir;
        auto file = ScratchWavFile::Create(dir.filePath("new/folder"), AudioFormat{});
        QVERIFY(file);
        QVERIFY(QFile::exists(file->path()));
        file->Discard();
        QVERIFY(QDir(dir.filePath("new/folder")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestScratchWavFile)
#include "tst_scratchwavfile.moc"
