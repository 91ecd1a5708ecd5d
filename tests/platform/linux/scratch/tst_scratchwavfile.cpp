// The scratch file's header, read back by libsndfile as any player would.
#include "platform/linux/scratch/scratchwavfile.h"
#include "platform/testsignal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kHeaderSize = 80;

// Whether a recorder holds the file: its lock cannot be taken.
bool Locked(const QString& path) {
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool locked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0)
        close(fd);
    return locked;
}

} // namespace

class TestScratchWavFile : public QObject {
    Q_OBJECT

  private slots:
    void headerFollowsTheSound_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        QTest::addColumn<qint64>("riffLimit");
        QTest::addColumn<int>("container");
        QTest::newRow("8-bit mono, odd length") << 8 << 1 << kRiffLimit << int(SF_FORMAT_WAV);
        QTest::newRow("16-bit stereo") << 16 << 2 << kRiffLimit << int(SF_FORMAT_WAV);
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

    // The first sound is stated at once, and the header never lags the sound
    // by half a second or more, however the sound comes in.
    void headerIsTrueFromTheFirstSound_data() {
        QTest::addColumn<qint64>("pieceFrames");
        QTest::newRow("the server's 25 ms pieces") << qint64(275);
        QTest::newRow("one frame at a time") << qint64(1);
        QTest::newRow("a second at once") << qint64(11025);
    }

    void headerIsTrueFromTheFirstSound() {
        QFETCH(qint64, pieceFrames);
        QTemporaryDir dir;
        const AudioFormat format{11025, 2, 16};
        auto file = ScratchWavFile::Create(dir.path(), format);
        QVERIFY(file);
        const QByteArray piece = Ramp(pieceFrames * format.bytesPerFrame());
        const QString copy = dir.filePath("copy.wav");
        // Read back after the first piece and then after each 50 ms or so.
        const qint64 checkEvery = std::max<qint64>(1, 551 / pieceFrames);
        for (qint64 written = 0, n = 0; written < 2 * 11025; ++n) {
            QVERIFY(file->Append(piece.constData(), piece.size()));
            written += pieceFrames;
            if (n % checkEvery != 0)
                continue;
            QFile::remove(copy);
            QVERIFY(QFile::copy(file->path(), copy));
            const SoundFile sound = ReadSoundFile(copy);
            QVERIFY(sound.ok);
            if (n == 0)
                QCOMPARE(sound.frames, pieceFrames);
            QVERIFY2(sound.frames <= written && written - sound.frames < 11025 / 2,
                     qPrintable(QString("%1 of %2 frames").arg(sound.frames).arg(written)));
        }
    }

    // A write that fails (here at the process's file size limit, as at a full
    // disk) leaves the file ending at the last whole write, with a header that
    // says so, and nothing is written after it.
    void aFailedWriteLeavesTheFileWhole() {
        QTemporaryDir dir;
        const AudioFormat format{11025, 2, 16};
        auto file = ScratchWavFile::Create(dir.path(), format);
        QVERIFY(file);
        const QByteArray piece = Ramp(1100);

        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
        auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &old);
            signal(SIGXFSZ, oldSignal);
        });
        rlimit limit = old;
        limit.rlim_cur = kHeaderSize + 2 * piece.size() + piece.size() / 2;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);

        QVERIFY(file->Append(piece.constData(), piece.size()));
        QVERIFY(file->Append(piece.constData(), piece.size()));
        QVERIFY(!file->writeFailed());
        QVERIFY(!file->Append(piece.constData(), piece.size())); // half of it fits
        QVERIFY(file->writeFailed());
        QCOMPARE(file->writeError(), EFBIG);
        QCOMPARE(file->bytes(), 2 * piece.size());
        QVERIFY(!file->Append(piece.constData(), 4));

        QCOMPARE(QFileInfo(file->path()).size(), kHeaderSize + 2 * piece.size());
        const SoundFile sound = ReadSoundFile(file->path());
        QVERIFY(sound.ok);
        QCOMPARE(sound.frames, 2 * piece.size() / format.bytesPerFrame());
        QVERIFY(file->Finish());
        QCOMPARE(ReadSoundFile(file->path()).frames, sound.frames);
    }

    void createTellsWhyTheFolderCannotBeMade_data() {
        QTest::addColumn<QString>("plainFile");
        QTest::addColumn<QString>("folder");
        QTest::newRow("a file in place of the folder") << "unsaved"
                                                       << "unsaved";
        QTest::newRow("a file in place of its parent") << "data"
                                                       << "data/unsaved";
    }

    void createTellsWhyTheFolderCannotBeMade() {
        QFETCH(QString, plainFile);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        QFile blocker(dir.filePath(plainFile));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        int error = 0;
        QVERIFY(!ScratchWavFile::Create(dir.filePath(folder), AudioFormat{}, kRiffLimit, &error));
        QCOMPARE(error, ENOTDIR);
        QVERIFY(QFileInfo(dir.filePath(plainFile)).isFile());
    }

    // The lock marks a recording that someone still holds, from the moment
    // the file exists; a file finished to be moved stays marked until the
    // object is gone.
    void theFileIsLockedWhileItIsHeld_data() {
        QTest::addColumn<int>("howLetGo");
        QTest::addColumn<bool>("lockedAfter");
        QTest::newRow("finished") << 0 << false;
        QTest::newRow("finished for a move") << 1 << true;
        QTest::newRow("discarded") << 2 << false;
    }

    void theFileIsLockedWhileItIsHeld() {
        QFETCH(int, howLetGo);
        QFETCH(bool, lockedAfter);
        QTemporaryDir dir;
        auto file = ScratchWavFile::Create(dir.path(), AudioFormat{});
        QVERIFY(file);
        QVERIFY(Locked(file->path()));
        const QByteArray sound = Ramp(1000);
        QVERIFY(file->Append(sound.constData(), sound.size()));
        QVERIFY(Locked(file->path()));

        // Opened now: a discarded file no longer has a name to open.
        const int fd = open(QFile::encodeName(file->path()).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        auto closer = qScopeGuard([fd] { close(fd); });
        if (howLetGo == 2)
            file->Discard();
        else
            QVERIFY(file->Finish(howLetGo == 1));
        QCOMPARE(flock(fd, LOCK_EX | LOCK_NB) != 0, lockedAfter);
        file.reset();
        QCOMPARE(flock(fd, LOCK_EX | LOCK_NB), 0);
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
