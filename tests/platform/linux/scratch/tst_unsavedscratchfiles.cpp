// Recordings a crash left in the folder of unsaved recordings: found, their
// headers made true, saved or deleted, and never while a recorder holds them.
#include "platform/linux/scratch/encodedscratchfile.h"
#include "platform/linux/scratch/scratchwavfile.h"
#include "platform/linux/scratch/unsavedscratchfiles.h"
#include "platform/testsignal.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <optional>
#include <sndfile.h>
#include <sys/file.h>
#include <unistd.h>

// Tests the scanner of the unsaved-recordings folder: Find lists the recordings a killed recorder
// left there and rewrites their headers in place to match the bytes actually on disk, while
// keeping the modification time; Save and Delete then act on one listed entry. Each test builds
// its orphans in a QTemporaryDir with Write, which stamps them with kLastSound, and then checks
// the Recording fields (path, milliseconds, started, lastWritten) and the raw bytes. Recorder
// holds an flock the way a running recorder does, and every operation must then leave the file
// alone. Save can answer later through its callback, so SaveAndWait runs the event loop until the
// answer comes. The metatype declaration lets FileFormat serve as a data column.
Q_DECLARE_METATYPE(FileFormat)

namespace {

// The date and time in this name are what the tests expect back as started, 2026-12-17 03:43:05.
const QString kName = QStringLiteral("unsaved-20261217-034305-19468-0.wav");
// The orphans' last sound, well in the past, so that a repair that forgot to
// keep the modification time shows.
const QDateTime kLastSound(QDate(2026, 12, 17), QTime(3, 50, 17));

// The recorder's 80-byte header, stating `declared` bytes of sound.
QByteArray Header(bool rf64, int rate, int channels, int bits, quint64 declared,
                  quint16 formatTag = 1) {
    // Layout: RIFF/RF64, size, WAVE (12 bytes), then a 28-byte JUNK or ds64 chunk (36), a 16-byte
    // fmt chunk (24), and the data chunk header (8), which makes 12+36+24+8 = 80 bytes.
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const auto tag = [&out](const char* name) { out.writeRawData(name, 4); };
    // Bytes per frame, e.g. 2 channels × 16 bits / 8 = 4, and 1 channel × 8 bits = 1.
    const quint16 frameBytes = quint16(channels * bits / 8);
    tag(rf64 ? "RF64" : "RIFF");
    // The RIFF size counts everything after its first 8 bytes, 80 + declared − 8. RF64 puts
    // 0xFFFFFFFF here and keeps the real sizes in ds64.
    out << quint32(rf64 ? 0xFFFFFFFF : 72 + declared);
    tag("WAVE");
    tag(rf64 ? "ds64" : "JUNK");
    out << quint32(28);
    // The ds64 body is 8+8+8+4 = 28 bytes (RIFF size, data size, frame count, empty table), which
    // is the same space the all-zero JUNK body fills. Because of that, both headers put sound at
    // byte 80.
    if (rf64)
        out << quint64(72 + declared) << quint64(declared) << quint64(declared / frameBytes)
            << quint32(0);
    else
        out.writeRawData(QByteArray(28, '\0').constData(), 28);
    tag("fmt ");
    // Format tag (1 is integer PCM), channels, rate, bytes per second, block align and bits. For
    // 44100 Hz stereo 16-bit the byte rate is 176400.
    out << quint32(16) << formatTag << quint16(channels) << quint32(rate)
        << quint32(rate * frameBytes) << frameBytes << quint16(bits);
    tag("data");
    out << quint32(rf64 ? 0xFFFFFFFF : declared);
    return header;
}

// An unreadable or missing file reads as empty, so an absent target compares equal to QByteArray()
// below.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces any existing contents and fails if the open, the write, the flush or the time stamp
// fails.
bool Write(const QString& path, const QByteArray& contents) {
    QFile file(path);
    // Flushed first: a later flush would set the time anew.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() &&
           file.flush() && file.setFileTime(kLastSound, QFileDevice::FileModificationTime);
}

QDateTime LastModified(const QString& path) {
    return QFileInfo(path).lastModified();
}

// 1.5 s of CD stereo behind a header that states none of it.
QByteArray StaleOrphan() {
    // 264600 bytes / 4 bytes per frame = 66150 frames, which is 1.5 s at 44100 Hz.
    return Header(false, 44100, 2, 16, 0) + Ramp(264600);
}

// Stands in for a running recorder: holds the lock on its file while it lives.
class Recorder {
  public:
    // On a failed open fd_ is −1, and Lock then reports false.
    explicit Recorder(const QString& path)
        : fd_(open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC)) {}
    ~Recorder() {
        if (fd_ >= 0)
            close(fd_);
    }
    // A blocking lock on its own open file, so a lock attempt through any other open of the path,
    // even in this process, conflicts with it.
    bool Lock() { return fd_ >= 0 && flock(fd_, LOCK_EX) == 0; }

  private:
    int fd_;
};

// Saves and waits for the answer, which a copy across file systems gives
// only later.
bool SaveAndWait(UnsavedScratchFiles& orphans, const UnsavedRecordings::Recording& recording,
                 const QString& target, QString* reason, bool* answeredAtOnce = nullptr) {
    // Passed to Save alongside the callback, and it lives on this frame until the wait below ends.
    QObject context;
    // Empty means no answer yet, which keeps that case apart from an answer of false.
    std::optional<bool> saved;
    orphans.Save(recording, target, &context, [&](bool ok, const QString& why) {
        saved = ok;
        *reason = why;
    });
    // Only true if Save ran the callback before returning.
    if (answeredAtOnce)
        *answeredAtOnce = saved.has_value();
    // qWaitFor processes events while polling, so an answer queued to this thread can arrive.
    if (!QTest::qWaitFor([&] { return saved.has_value(); }, 60000))
        *reason = QStringLiteral("no answer within a minute");
    return saved.value_or(false);
}

} // namespace

class TestUnsavedScratchFiles : public QObject {
    Q_OBJECT

  private slots:
    void headerIsMadeTrueFromTheFileLength_data() {
        QTest::addColumn<bool>("rf64");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<qint64>("declared");
        QTest::addColumn<qint64>("held"); // bytes after the header
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<qint64>("riffLimit");
        QTest::addColumn<int>("container");
        const qint64 riff = kRiffLimit;
        const int wav = SF_FORMAT_WAV;
        // 264600 bytes give 66150 frames, or 1500 ms, even though the header states 0.
        QTest::newRow("killed in the first half second: header states nothing")
            << false << 44100 << 2 << 16 << 0LL << 264600LL << 66150LL << riff << wav;
        QTest::newRow("header half a second behind")
            << false << 44100 << 2 << 16 << 88200LL << 264600LL << 66150LL << riff << wav;
        // The header claims 3 s (529200 bytes), but only 1 s is held. The length on disk wins:
        // 44100 frames.
        QTest::newRow("header states more than reached the disk")
            << false << 44100 << 2 << 16 << 529200LL << 176400LL << 44100LL << riff << wav;
        // 264603 = 66150 × 4 + 3, so the three bytes of the partial frame are dropped.
        QTest::newRow("torn last frame")
            << false << 44100 << 2 << 16 << 0LL << 264603LL << 66150LL << riff << wav;
        // 5513 one-byte frames, an odd count, so one pad byte is expected after them.
        QTest::newRow("8-bit mono, odd length")
            << false << 11025 << 1 << 8 << 0LL << 5513LL << 5513LL << riff << wav;
        // The pad byte is counted as padding and not as a 5514th frame.
        QTest::newRow("8-bit mono, finished with its pad byte")
            << false << 11025 << 1 << 8 << 5513LL << 5514LL << 5513LL << riff << wav;
        // An empty recording is still listed, with 0 ms.
        QTest::newRow("nothing recorded")
            << false << 44100 << 2 << 16 << 0LL << 0LL << 0LL << riff << wav;
        // A small limit stands in for 4 GiB.
        QTest::newRow("RF64 past the limit") << true << 44100 << 2 << 16 << 0LL << 176403LL
                                             << 44100LL << 20000LL << int(SF_FORMAT_RF64);
        // 88200 bytes of 16-bit mono are 44100 frames. Past the 20000 limit the RIFF header comes
        // back as RF64.
        QTest::newRow("RIFF that has passed the limit")
            << false << 22050 << 1 << 16 << 22050LL << 88200LL << 44100LL << 20000LL
            << int(SF_FORMAT_RF64);
    }

    void headerIsMadeTrueFromTheFileLength() {
        QFETCH(bool, rf64);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(qint64, declared);
        QFETCH(qint64, held);
        QFETCH(qint64, frames);
        QFETCH(qint64, riffLimit);
        QFETCH(int, container);
        QTemporaryDir dir;
        const QString path = dir.filePath(kName);
        const QByteArray sound = Ramp(held);
        // The orphan is written with the stale header and stamped kLastSound. Find both lists it
        // and repairs it.
        QVERIFY(Write(path, Header(rf64, rate, channels, bits, declared) + sound));

        const QList<UnsavedRecordings::Recording> found =
            UnsavedScratchFiles(dir.path(), riffLimit).Find();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].path, path);
        // Length comes from frames, e.g. 66150 × 1000 / 44100 = 1500 ms.
        QCOMPARE(found[0].milliseconds, frames * 1000 / rate);
        QCOMPARE(found[0].lastWritten, kLastSound);
        // The repair must not move the modification time.
        QCOMPARE(LastModified(path), kLastSound);

        const SoundFile read = ReadSoundFile(path);
        QVERIFY(read.ok);
        QCOMPARE(read.format, container | (bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16));
        QCOMPARE(read.channels, channels);
        QCOMPARE(read.samplesPerSecond, rate);
        QCOMPARE(read.frames, frames);
        const qint64 bytes = frames * channels * bits / 8;
        const QByteArray repaired = Contents(path);
        // For the odd 8-bit case this is 80 + 5513 + 1 = 5594 bytes.
        QCOMPARE(repaired.size(), 80 + bytes + bytes % 2); // a torn frame cut, an odd end padded
        // The sound bytes kept are exactly the leading whole frames, unchanged.
        QCOMPARE(repaired.mid(80, bytes), sound.left(bytes));
    }

    // Byte for byte the header the recorder writes when it finishes a file.
    void repairWritesTheRecordersOwnHeader_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        QTest::addColumn<qint64>("riffLimit");
        QTest::newRow("8-bit mono, odd length") << 8 << 1 << kRiffLimit;
        QTest::newRow("16-bit stereo") << 16 << 2 << kRiffLimit;
        QTest::newRow("past the limit") << 16 << 2 << qint64(20000);
    }

    void repairWritesTheRecordersOwnHeader() {
        QFETCH(int, bits);
        QFETCH(int, channels);
        QFETCH(qint64, riffLimit);
        QTemporaryDir dir;
        // started comes from the name, which holds whole seconds only, so it can fall up to 999 ms
        // before the real creation time.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-999);
        const AudioFormat format{11025, channels, bits};
        auto file = ScratchWavFile::Create(dir.path(), format, riffLimit);
        QVERIFY(file);
        const QDateTime after = QDateTime::currentDateTime();
        const QString path = file->path();
        // The header exactly as Create wrote it, before any sound.
        const QByteArray header = Contents(path).left(80); // as a kill at once would leave it
        QCOMPARE(header.size(), 80);
        // 5513 frames, so the 8-bit mono row ends on an odd byte.
        const QByteArray sound = Ramp(5513 * format.bytesPerFrame());
        QVERIFY(file->Append(sound.constData(), sound.size()));
        QVERIFY(file->Finish());
        const QByteArray finished = Contents(path);
        // The file as a kill before the first header update leaves it.
        QVERIFY(Write(path, header + sound));

        const QList<UnsavedRecordings::Recording> found =
            UnsavedScratchFiles(dir.path(), riffLimit).Find();
        QCOMPARE(found.size(), 1);
        // The repair must reproduce the finished file byte for byte, pad byte and RF64 header
        // included.
        QCOMPARE(Contents(path), finished);
        // The recorder's name tells when it began.
        QVERIFY2(found[0].started >= before && found[0].started <= after,
                 qPrintable(found[0].started.toString(Qt::ISODateWithMs)));
    }

    void startedComesFromTheName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDateTime>("started"); // invalid: the file's own time
        QTest::newRow("recorder's name")
            << kName << QDateTime(QDate(2026, 12, 17), QTime(3, 43, 5));
        // The fields after the time can vary. Only the date and time are read, here 2027-01-01
        // 00:00:00.
        QTest::newRow("a later file of the same second")
            << "unsaved-20270101-000000-7-12.wav" << QDateTime(QDate(2027, 1, 1), QTime(0, 0));
        QTest::newRow("renamed by the user") << "take 2.wav" << QDateTime();
        // Month 13 fails to parse, so started falls back like an unparsed name.
        QTest::newRow("no such date") << "unsaved-20261341-034305-19468-0.wav" << QDateTime();
    }

    void startedComesFromTheName() {
        QFETCH(QString, name);
        QFETCH(QDateTime, started);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(Write(path, StaleOrphan()));
        // Expected fallback: the file's birth time where the file system reports one, otherwise
        // its modification time, which Write set to kLastSound.
        if (!started.isValid()) {
            const QDateTime birth = QFileInfo(path).birthTime();
            started = birth.isValid() ? birth : kLastSound;
        }
        const QList<UnsavedRecordings::Recording> found = UnsavedScratchFiles(dir.path()).Find();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].started, started);
        QCOMPARE(found[0].lastWritten, kLastSound);
    }

    void liveRecordingIsNeitherListedNorTouched() {
        QTemporaryDir dir;
        const QString path = dir.filePath(kName);
        QVERIFY(Write(path, StaleOrphan()));
        {
            // The inner scope closes the recorder's file, which releases the lock before the last
            // Find.
            Recorder recorder(path);
            QVERIFY(recorder.Lock());
            QVERIFY(UnsavedScratchFiles(dir.path()).Find().isEmpty());
            // Not even repaired: the stale header stays and the time is unchanged.
            QCOMPARE(Contents(path), StaleOrphan());
            QCOMPARE(LastModified(path), kLastSound);
        }
        // Once its recorder is gone it is an orphan.
        QCOMPARE(UnsavedScratchFiles(dir.path()).Find().size(), 1);
    }

    void liveRecordingIsNeitherSavedNorDeleted_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("delete") << false;
    }

    void liveRecordingIsNeitherSavedNorDeleted() {
        QFETCH(bool, save);
        QTemporaryDir dir;
        QVERIFY(Write(dir.filePath(kName), StaleOrphan()));
        UnsavedScratchFiles orphans(dir.path());
        const QList<UnsavedRecordings::Recording> found = orphans.Find();
        QCOMPARE(found.size(), 1);
        // Taken after Find's repair, so the comparison below shows that Save or Delete changed
        // nothing.
        const QByteArray repaired = Contents(found[0].path);

        // A second copy of the program has since started recording into it.
        Recorder recorder(found[0].path);
        QVERIFY(recorder.Lock());
        const QString target = dir.filePath("saved.wav");
        QString reason;
        // Both must refuse and say why.
        QVERIFY(save ? !SaveAndWait(orphans, found[0], target, &reason)
                     : !orphans.Delete(found[0], &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(Contents(found[0].path), repaired);
        QVERIFY(!QFileInfo::exists(target));
    }

    void foreignFilesAreNeitherListedNorTouched_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("kind");
        const QByteArray text = QByteArray("not a recording\n").repeated(20);
        const QByteArray sound = Ramp(4000);
        QTest::newRow("text") << "x.wav" << text << int(File);
        QTest::newRow("empty") << "empty.wav" << QByteArray() << int(File);
        QTest::newRow("shorter than the header")
            << "short.wav" << Header(false, 44100, 2, 16, 0).left(60) << int(File);
        QTest::newRow("float format tag")
            << "float.wav" << Header(false, 44100, 2, 16, 0, 3) + sound << int(File);
        QTest::newRow("three channels")
            << "surround.wav" << Header(false, 44100, 3, 16, 0) + sound << int(File);
        QTest::newRow("24-bit") << "deep.wav" << Header(false, 44100, 2, 24, 0) + sound
                                << int(File);
        const QByteArray other = LibsndfileWav();
        // An empty result means WriteSineFile failed, and the row would then test nothing beyond
        // the empty case.
        QVERIFY(other.size() > 80);
        QTest::newRow("another program's WAV") << "other.wav" << other << int(File);
        QTest::newRow("text as FLAC") << "x.flac" << text << int(File);
        QTest::newRow("empty Opus") << "empty.opus" << QByteArray() << int(File);
        QTest::newRow("text as Ogg") << "x.ogg" << text << int(File);
        QTest::newRow("text as MP3") << "x.mp3" << text << int(File);
        // A folder with a recording's ending.
        QTest::newRow("folder") << "y.wav" << QByteArray() << int(Folder);
        // A symbolic link in the folder to a valid orphan kept elsewhere. Neither is listed, and
        // the orphan it points to is left stale.
        QTest::newRow("link to an orphan") << "z.wav" << StaleOrphan() << int(Link);
    }

    void foreignFilesAreNeitherListedNorTouched() {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(int, kind);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString path = dir.filePath(name);
        // For a link the contents live in `elsewhere` and `path` becomes the link to them.
        const QString file = kind == Link ? elsewhere.filePath(name) : path;
        if (kind == Folder)
            QVERIFY(QDir().mkdir(path));
        else
            QVERIFY(Write(file, contents));
        if (kind == Link)
            QVERIFY(QFile::link(file, path));
        // A true orphan beside it is found.
        QVERIFY(Write(dir.filePath(kName), StaleOrphan()));

        const QList<UnsavedRecordings::Recording> found = UnsavedScratchFiles(dir.path()).Find();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].path, dir.filePath(kName));
        if (kind == Folder) {
            QVERIFY(QFileInfo(path).isDir());
        } else {
            // For a link this reads the file it points to, which must keep its stale header and
            // time.
            QCOMPARE(Contents(file), contents);
            QCOMPARE(LastModified(file), kLastSound);
        }
    }

    void saveMovesItIntoPlace_data() {
        QTest::addColumn<QString>("targetFolder"); // empty: a temporary folder beside it
        QTest::newRow("same file system") << QString();
        // tmpfs: the recording is copied on a worker, and stays locked meanwhile.
        QTest::newRow("across file systems") << QString("/dev/shm");
    }

    void saveMovesItIntoPlace() {
        QFETCH(QString, targetFolder);
        QTemporaryDir dir;
        // With no target folder both directories sit under the temporary path, which the
        // same-file-system row relies on.
        QTemporaryDir music(targetFolder.isEmpty() ? QDir::tempPath() + "/music-XXXXXX"
                                                   : targetFolder + "/music-XXXXXX");
        QVERIFY(music.isValid());
        QVERIFY(Write(dir.filePath(kName), StaleOrphan()));
        UnsavedScratchFiles orphans(dir.path());
        const QList<UnsavedRecordings::Recording> found = orphans.Find();
        QCOMPARE(found.size(), 1);
        const QByteArray repaired = Contents(found[0].path);

        const QString target = music.filePath("concert.wav");
        QString reason;
        bool answeredAtOnce = false;
        QVERIFY2(SaveAndWait(orphans, found[0], target, &reason, &answeredAtOnce),
                 qPrintable(reason));
        // Only a move within one file system answers before Save returns. A copy across file
        // systems answers later.
        QCOMPARE(answeredAtOnce, targetFolder.isEmpty());
        QCOMPARE(Contents(target), repaired);
        // The orphan is gone from the folder, and a second Find does not list it again.
        QVERIFY(!QFileInfo::exists(found[0].path));
        QVERIFY(orphans.Find().isEmpty());
        QVERIFY(QDir(music.path()).entryList(QDir::Hidden | QDir::Files) ==
                QStringList{"concert.wav"}); // no copy left beside it
    }

    // What a kill leaves of a recording in an encoded format: found with its
    // length, made playable, and saved in its own format.
    void encodedRecordingIsFoundAndSavedWithItsEnding_data() {
        QTest::addColumn<FileFormat>("fileFormat");
        QTest::addColumn<int>("major"); // libsndfile's container
        QTest::newRow("FLAC") << FileFormat::Flac << int(SF_FORMAT_FLAC);
        QTest::newRow("Opus") << FileFormat::Opus << int(SF_FORMAT_OGG);
        QTest::newRow("Vorbis") << FileFormat::Vorbis << int(SF_FORMAT_OGG);
        QTest::newRow("MP3") << FileFormat::Mp3 << int(SF_FORMAT_MPEG);
    }

    void encodedRecordingIsFoundAndSavedWithItsEnding() {
        QFETCH(FileFormat, fileFormat);
        QFETCH(int, major);
        QTemporaryDir dir;
        QTemporaryDir music;
        const QString ending = FileExtension(fileFormat);
        const QString name = "unsaved-20261217-034305-19468-0." + ending;
        {
            // Copied while it is written: what a kill at that moment leaves.
            const AudioFormat format{48000, 2, 16};
            // Created in a subfolder so that Find on `dir` sees only the copy made below.
            auto live = EncodedScratchFile::Create(dir.filePath("live"), format,
                                                   StandardEncoding(fileFormat), {"A concert"});
            QVERIFY(live);
            // Four seconds, fed in 4800-byte pieces: 1200 frames, or 25 ms, each at 48000 Hz
            // stereo 16-bit.
            const QByteArray sound = Ramp(4 * format.bytesPerSecond());
            for (qsizetype at = 0; at < sound.size(); at += 4800)
                QVERIFY(live->Append(sound.constData() + at, 4800));
            // The copy is taken before the live file is finished, so whatever the encoder has not
            // yet written is missing from it.
            QVERIFY(QFile::copy(live->path(), dir.filePath(name)));
            live->Discard();
            // rmdir succeeds only on an empty folder, so Discard must have removed the live file.
            QVERIFY(QDir(dir.path()).rmdir("live"));
        }
        QFile orphan(dir.filePath(name));
        QVERIFY(orphan.open(QIODevice::ReadWrite));
        QVERIFY(orphan.setFileTime(kLastSound, QFileDevice::FileModificationTime));
        orphan.close();

        UnsavedScratchFiles orphans(dir.path());
        const QList<UnsavedRecordings::Recording> found = orphans.Find();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].path, dir.filePath(name));
        // The name's date and time also give started for encoded endings.
        QCOMPARE(found[0].started, QDateTime(QDate(2026, 12, 17), QTime(3, 43, 5)));
        QCOMPARE(found[0].lastWritten, kLastSound);
        QCOMPARE(LastModified(found[0].path), kLastSound);
        // What the encoder still held is lost: at most a second here.
        QVERIFY2(found[0].milliseconds > 3000 && found[0].milliseconds <= 4000,
                 qPrintable(QString::number(found[0].milliseconds)));

        const QString target = music.filePath("concert." + ending);
        QString reason;
        QVERIFY2(SaveAndWait(orphans, found[0], target, &reason), qPrintable(reason));
        QVERIFY(orphans.Find().isEmpty());
        const SoundFile saved = ReadSoundFile(target);
        QVERIFY(saved.ok);
        // Only the container is compared, not the codec bits.
        QCOMPARE(saved.format & SF_FORMAT_TYPEMASK, major);
        // The saved file's length may differ from the listed milliseconds by at most 30 ms.
        QVERIFY2(std::abs(saved.seconds() * 1000 - found[0].milliseconds) <= 30,
                 qPrintable(QString("%1 s").arg(saved.seconds())));
    }

    void saveRefusesAndKeepsTheRecording_data() {
        QTest::addColumn<QString>("target"); // in the target folder
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("reason");
        // The reason is expected to be the system's text for the error.
        QTest::newRow("target exists") << "concert.wav" << true << qt_error_string(EEXIST);
        QTest::newRow("no such folder") << "gone/concert.wav" << false << qt_error_string(ENOENT);
    }

    void saveRefusesAndKeepsTheRecording() {
        QFETCH(QString, target);
        QFETCH(bool, exists);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QTemporaryDir music;
        QVERIFY(Write(dir.filePath(kName), StaleOrphan()));
        // Resolved inside the music folder. The "gone" subfolder is never created.
        target = music.filePath(target);
        const QByteArray kept("the user's own file");
        if (exists)
            QVERIFY(Write(target, kept));
        UnsavedScratchFiles orphans(dir.path());
        const QList<UnsavedRecordings::Recording> found = orphans.Find();
        QCOMPARE(found.size(), 1);
        const QByteArray repaired = Contents(found[0].path);

        QString given;
        QVERIFY(!SaveAndWait(orphans, found[0], target, &given));
        QCOMPARE(given, reason);
        QCOMPARE(Contents(found[0].path), repaired);
        // An existing target keeps the user's contents, and a missing one stays missing.
        QCOMPARE(Contents(target), exists ? kept : QByteArray());
        // A refused save leaves the recording listed under the same path.
        const QList<UnsavedRecordings::Recording> again = orphans.Find();
        QCOMPARE(again.size(), 1);
        QCOMPARE(again[0].path, found[0].path);
    }

    void deleteRemovesIt() {
        QTemporaryDir dir;
        QVERIFY(Write(dir.filePath(kName), StaleOrphan()));
        UnsavedScratchFiles orphans(dir.path());
        const QList<UnsavedRecordings::Recording> found = orphans.Find();
        QCOMPARE(found.size(), 1);
        QString reason;
        QVERIFY2(orphans.Delete(found[0], &reason), qPrintable(reason));
        QVERIFY(!QFileInfo::exists(found[0].path));
        QVERIFY(orphans.Find().isEmpty());
        // Another copy of the program that listed it too finds it gone.
        QVERIFY(!orphans.Delete(found[0], &reason));
        QCOMPARE(reason, qt_error_string(ENOENT));
    }

    void filesOutsideTheFolderAreNeverTouched() {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        // Built by hand with only a path, pointing outside the scanned folder.
        UnsavedRecordings::Recording outside;
        outside.path = elsewhere.filePath(kName);
        QVERIFY(Write(outside.path, StaleOrphan()));
        UnsavedScratchFiles orphans(dir.path());
        QString reason;
        QVERIFY(!orphans.Delete(outside, &reason));
        // A refused save must also give an answer, or SaveAndWait would wait out its full minute.
        QVERIFY(!SaveAndWait(orphans, outside, dir.filePath("moved.wav"), &reason));
        QCOMPARE(Contents(outside.path), StaleOrphan());
    }

  private:
    // How a foreignFiles row lays out its entry: a plain file, a folder, or a link to a file kept
    // elsewhere.
    enum Kind { File, Folder, Link };

    // A WAV as other programs write it: a 44-byte header.
    static QByteArray LibsndfileWav() {
        QTemporaryDir dir;
        const QString path = dir.filePath("sine.wav");
        if (!WriteSineFile(
                path, 0.1, [](double) { return 1000.0; }, 0.5))
            return {};
        // Empty if WriteSineFile failed.
        return Contents(path);
    }
};

// A main with no GUI, which still provides the event loop that qWaitFor needs.
QTEST_GUILESS_MAIN(TestUnsavedScratchFiles)
#include "tst_unsavedscratchfiles.moc"
