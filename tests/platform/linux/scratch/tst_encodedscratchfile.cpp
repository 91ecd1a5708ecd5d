// Recordings encoded while they are made, read back by libsndfile and by
// ffprobe as players would: their sound, their bitrate, their tags, and what
// a kill or a full disk leaves of them.
#include "platform/linux/scratch/encodedscratchfile.h"
#include "platform/linux/scratch/unsavedscratchfiles.h"
#include "platform/testsignal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <numbers>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(FileFormat)

namespace {

// A sine at -6 dBFS has an RMS level of -9.03 dBFS.
constexpr double kToneRms = -6.0 - 3.0103;
constexpr double kToneFrequency = 1000;

const RecordingTags kTags{QStringLiteral("Konzert am Abend – Teil 2"), QStringLiteral("2026-12-17"),
                          QStringLiteral("Radio Ö1"), QStringLiteral("Symphonie Nr. 9")};

// The capture's pieces: 25 ms of sound.
qint64 PieceFrames(const AudioFormat& format) {
    return format.samplesPerSecond / 40;
}

// A 1 kHz sine at -6 dBFS in every channel, from frame `first` on.
QByteArray Tone(const AudioFormat& format, qint64 first, qint64 frames) {
    QByteArray pcm(frames * format.bytesPerFrame(), Qt::Uninitialized);
    char* out = pcm.data();
    for (qint64 i = 0; i < frames; ++i) {
        const double value = 0.5 * std::sin(2 * std::numbers::pi * kToneFrequency *
                                            double(first + i) / format.samplesPerSecond);
        for (int channel = 0; channel < format.channels; ++channel) {
            if (format.bitsPerSample == 8) {
                *out++ = char(128 + std::lround(value * 128));
            } else {
                const auto sample = qint16(std::lround(value * 32768));
                *out++ = char(sample & 0xFF);
                *out++ = char(sample >> 8);
            }
        }
    }
    return pcm;
}

// Appends `seconds` of the tone in the capture's pieces.
bool AppendTone(EncodedScratchFile& file, double seconds) {
    const AudioFormat& format = file.format();
    const qint64 piece = PieceFrames(format);
    const qint64 pieces = std::lround(seconds * format.samplesPerSecond / double(piece));
    for (qint64 i = 0; i < pieces; ++i) {
        const qint64 first = file.bytes() / format.bytesPerFrame();
        const QByteArray pcm = Tone(format, first, piece);
        if (!file.Append(pcm.constData(), pcm.size()))
            return false;
    }
    return true;
}

// Every sample of every channel as libsndfile's 32-bit integers.
QVector<int> ReadSamples(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    QVector<int> samples(info.frames * info.channels);
    samples.resize(sf_readf_int(file, samples.data(), info.frames) * info.channels);
    sf_close(file);
    return samples;
}

// What ffprobe makes of a file, with every frame decoded.
struct Probe {
    bool ok = false;
    QString errors; // what ffprobe complained of while it decoded every frame
    QString codec;
    int samplesPerSecond = 0;
    int channels = 0;
    double seconds = 0;
    qint64 bitsPerSecond = 0; // as the stream states it
    qint64 soundBytes = 0;    // in the packets of encoded sound, without headers and framing
    QVariantMap tags;         // of the file and the stream, names in lower case
};

Probe ProbeFile(const QString& path) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {"-v", "error", "-count_frames", "-show_entries",
                   "stream=codec_name,sample_rate,channels,bit_rate:stream_tags:"
                   "format=duration:format_tags:packet=size",
                   "-of", "json", path});
    Probe probe;
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return probe;
    probe.errors = QString::fromUtf8(ffprobe.readAllStandardError()).trimmed();
    const QJsonObject root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    const QJsonObject stream = root[QStringLiteral("streams")].toArray().first().toObject();
    const QJsonObject format = root[QStringLiteral("format")].toObject();
    probe.codec = stream[QStringLiteral("codec_name")].toString();
    probe.samplesPerSecond = stream[QStringLiteral("sample_rate")].toString().toInt();
    probe.channels = stream[QStringLiteral("channels")].toInt();
    probe.seconds = format[QStringLiteral("duration")].toString().toDouble();
    probe.bitsPerSecond = stream[QStringLiteral("bit_rate")].toString().toLongLong();
    for (const QJsonValue packet : root[QStringLiteral("packets")].toArray())
        probe.soundBytes += packet[QStringLiteral("size")].toString().toLongLong();
    // The file's tags before the stream's: MP3's LAME header names LAME as the encoder.
    for (const QJsonObject& object : {stream, format}) {
        const QVariantMap tags = object[QStringLiteral("tags")].toObject().toVariantMap();
        for (auto tag = tags.begin(); tag != tags.end(); ++tag)
            probe.tags.insert(tag.key().toLower(), tag.value());
    }
    probe.ok = true;
    return probe;
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString OnlyFile(const QString& folder) {
    const QStringList names = QDir(folder).entryList(QDir::Files);
    return names.size() == 1 ? QDir(folder).filePath(names[0]) : QString();
}

// Whether a recorder holds the file: its lock cannot be taken.
bool Locked(const QString& path) {
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool locked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0)
        close(fd);
    return locked;
}

QString Describe(const Probe& probe) {
    return QStringLiteral("%1 %2 Hz %3 ch %4 s %5 bit/s %6")
        .arg(probe.codec)
        .arg(probe.samplesPerSecond)
        .arg(probe.channels)
        .arg(probe.seconds)
        .arg(probe.bitsPerSecond)
        .arg(probe.errors);
}

// The sound a kill or a full disk may take besides the piece being written:
// what the encoder holds. Vorbis pages hold 4 KiB, which for a pure tone at
// quality 5 (about 30 kbit/s) is about a second; the others hold well under
// a second.
double LossAllowed(FileFormat format) {
    return format == FileFormat::Vorbis ? 1.6 : 1.0;
}

} // namespace

class TestEncodedScratchFile : public QObject {
    Q_OBJECT

  private:
    // A repaired file that libsndfile reads without an error to the length
    // its header states, which ffprobe decodes without a complaint, both as
    // long as the listing says (Opus's pre-skip, MP3's decoder delay apart).
    static void CheckRepaired(const QString& path, qint64 milliseconds, const SoundFile& sound) {
        QVERIFY2(sound.ok, qPrintable(QString("%1 frames stated, %2 read")
                                          .arg(sound.frames)
                                          .arg(sound.firstChannel.size())));
        QVERIFY2(
            std::abs(milliseconds - sound.seconds() * 1000) <= 30,
            qPrintable(QString("%1 ms listed, %2 s read").arg(milliseconds).arg(sound.seconds())));
        const Probe probe = ProbeFile(path);
        QVERIFY(probe.ok);
        QVERIFY2(probe.errors.isEmpty(), qPrintable(probe.errors));
        QVERIFY2(std::abs(probe.seconds * 1000 - milliseconds) <= 10, qPrintable(Describe(probe)));
        // An Ogg stream ends with a page that says so.
        if (probe.codec == "opus" || probe.codec == "vorbis") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            const qsizetype last = bytes.lastIndexOf("OggS");
            QVERIFY(last >= 0 && (bytes[last + 5] & 0x04));
        }
    }

  private slots:
    void encodesTheToneFaithfully_data() {
        QTest::addColumn<FileFormat>("fileFormat");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("kbps"); // the bitrate ffprobe finds; 0: not checked
        // By which the length may differ: FLAC and Vorbis are exact; Opus
        // codes whole 20 ms frames; ffprobe counts MP3's encoder delay and
        // padding (1105 samples and up to a frame) in.
        QTest::addColumn<int>("paddingFrames");
        QTest::newRow("FLAC, CD stereo") << FileFormat::Flac << 5 << 44100 << 2 << 16 << 0 << 0;
        QTest::newRow("FLAC fastest, 22 kHz mono")
            << FileFormat::Flac << 0 << 22050 << 1 << 16 << 0 << 0;
        QTest::newRow("FLAC, 8-bit mono") << FileFormat::Flac << 8 << 11025 << 1 << 8 << 0 << 0;
        QTest::newRow("Opus 96 kbit/s, 48 kHz stereo")
            << FileFormat::Opus << 96 << 48000 << 2 << 16 << 96 << 960;
        QTest::newRow("Opus 32 kbit/s, 12 kHz mono")
            << FileFormat::Opus << 32 << 12000 << 1 << 16 << 32 << 240;
        QTest::newRow("Opus 64 kbit/s, 8-bit mono")
            << FileFormat::Opus << 64 << 16000 << 1 << 8 << 64 << 320;
        QTest::newRow("Vorbis quality 5, CD stereo")
            << FileFormat::Vorbis << 5 << 44100 << 2 << 16 << 0 << 0;
        QTest::newRow("Vorbis quality 2, 22 kHz mono")
            << FileFormat::Vorbis << 2 << 22050 << 1 << 16 << 0 << 0;
        QTest::newRow("Vorbis, 8-bit mono") << FileFormat::Vorbis << 5 << 11025 << 1 << 8 << 0 << 0;
        QTest::newRow("MP3 192 kbit/s, CD stereo")
            << FileFormat::Mp3 << 192 << 44100 << 2 << 16 << 192 << 2304;
        QTest::newRow("MP3 128 kbit/s, 48 kHz mono")
            << FileFormat::Mp3 << 128 << 48000 << 1 << 16 << 128 << 2304;
        QTest::newRow("MP3 64 kbit/s, 22 kHz stereo (MPEG-2)")
            << FileFormat::Mp3 << 64 << 22050 << 2 << 16 << 64 << 1681;
        // MPEG-2.5 goes up to 64 kbit/s.
        QTest::newRow("MP3 96 kbit/s asked, 8-bit mono at 11 kHz (MPEG-2.5)")
            << FileFormat::Mp3 << 96 << 11025 << 1 << 8 << 64 << 1681;
    }

    void encodesTheToneFaithfully() {
        QFETCH(FileFormat, fileFormat);
        QFETCH(int, level);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(int, kbps);
        QFETCH(int, paddingFrames);
        QTemporaryDir dir;
        const AudioFormat format{rate, channels, bits};
        int error = -1;
        auto file =
            EncodedScratchFile::Create(dir.path(), format, {fileFormat, level}, kTags, &error);
        QVERIFY(file);
        QCOMPARE(error, 0);
        QCOMPARE(QFileInfo(file->path()).suffix(), FileExtension(fileFormat));
        QVERIFY(AppendTone(*file, 3));
        const qint64 frames = file->bytes() / format.bytesPerFrame();
        QCOMPARE(frames, 120 * PieceFrames(format));
        QCOMPARE(file->fileBytes(), QFileInfo(file->path()).size());
        QVERIFY(file->Finish());
        QVERIFY(!Locked(file->path()));

        const SoundFile sound = ReadSoundFile(file->path());
        QVERIFY(sound.ok);
        QCOMPARE(sound.channels, channels);
        QCOMPARE(sound.samplesPerSecond, rate);
        QVERIFY2(std::abs(sound.frames - frames) <= paddingFrames,
                 qPrintable(QString("%1 frames of %2").arg(sound.frames).arg(frames)));
        const double rms = RmsDecibels(sound, 0.5, 2.5);
        QVERIFY2(std::abs(rms - kToneRms) <= 0.5, qPrintable(QString("%1 dBFS").arg(rms)));
        const QVector<double> windows = WindowFrequencies(sound, 0.1);
        QVERIFY(windows.size() >= 25);
        for (int i = 5; i < 25; ++i)
            QVERIFY2(std::abs(windows[i] - kToneFrequency) <= 10,
                     qPrintable(QString::number(windows[i])));

        const Probe probe = ProbeFile(file->path());
        QVERIFY(probe.ok);
        QVERIFY2(probe.errors.isEmpty(), qPrintable(probe.errors));
        QCOMPARE(probe.codec, FileFormatName(fileFormat));
        QCOMPARE(probe.channels, channels);
        // Opus is decoded at 48 kHz whatever the rate it was made from.
        QCOMPARE(probe.samplesPerSecond, fileFormat == FileFormat::Opus ? 48000 : rate);
        QVERIFY2(std::abs(probe.seconds * rate - frames) <= paddingFrames + 1,
                 qPrintable(Describe(probe)));
        // MP3 frames state their bitrate; Opus's varies a little with the sound.
        if (fileFormat == FileFormat::Mp3)
            QCOMPARE(probe.bitsPerSecond, kbps * 1000LL);
        const double measured = probe.soundBytes * 8 / probe.seconds;
        if (kbps)
            QVERIFY2(std::abs(measured / (kbps * 1000) - 1) <= 0.05,
                     qPrintable(QString("%1 bit/s").arg(measured)));
    }

    // Lossless: every sample comes back as it went in.
    void flacIsBitExact_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        QTest::newRow("16-bit stereo") << 16 << 2;
        QTest::newRow("8-bit mono") << 8 << 1;
    }

    void flacIsBitExact() {
        QFETCH(int, bits);
        QFETCH(int, channels);
        QTemporaryDir dir;
        const AudioFormat format{22050, channels, bits};
        auto file = EncodedScratchFile::Create(dir.path(), format, {FileFormat::Flac, 5}, kTags);
        QVERIFY(file);
        // A ramp through every sample value, then the tone: odd lengths on purpose.
        const QByteArray ramp = Ramp(3001 * format.bytesPerFrame());
        const QByteArray tone = Tone(format, 0, 20011);
        QVERIFY(file->Append(ramp.constData(), ramp.size()));
        QVERIFY(file->Append(tone.constData(), tone.size()));
        QVERIFY(file->Finish());

        const QByteArray pcm = ramp + tone;
        QVector<int> expected;
        for (qsizetype i = 0; i < pcm.size(); i += bits / 8) {
            expected.append(bits == 8 ? (uchar(pcm[i]) - 128) * (1 << 24)
                                      : int(qint16(uchar(pcm[i]) | (uchar(pcm[i + 1]) << 8))) *
                                            (1 << 16));
        }
        QCOMPARE(ReadSamples(file->path()), expected);
    }

    void tagsAreReadBack_data() {
        QTest::addColumn<FileFormat>("fileFormat");
        QTest::addColumn<bool>("fromStation");
        QTest::addColumn<QString>("programTag"); // where the format keeps the program's name
        for (const bool station : {true, false}) {
            const char* input = station ? "a station" : "another input";
            QTest::addRow("FLAC, %s", input) << FileFormat::Flac << station << "software";
            QTest::addRow("Opus, %s", input) << FileFormat::Opus << station << "encoder";
            QTest::addRow("Vorbis, %s", input) << FileFormat::Vorbis << station << "software";
            QTest::addRow("MP3, %s", input) << FileFormat::Mp3 << station << "encoder";
        }
    }

    void tagsAreReadBack() {
        QFETCH(FileFormat, fileFormat);
        QFETCH(bool, fromStation);
        QFETCH(QString, programTag);
        QTemporaryDir dir;
        RecordingTags tags = kTags;
        if (!fromStation)
            tags.station = tags.streamTitle = QString();
        const AudioFormat format{48000, 2, 16};
        auto file =
            EncodedScratchFile::Create(dir.path(), format, StandardEncoding(fileFormat), tags);
        QVERIFY(file);
        QVERIFY(AppendTone(*file, 0.5));
        QVERIFY(file->Finish());

        const Probe probe = ProbeFile(file->path());
        QVERIFY(probe.ok);
        QCOMPARE(probe.tags.value("title").toString(), tags.title);
        QCOMPARE(probe.tags.value("date").toString(), tags.date);
        // libsndfile adds its own name: "Tandix Audio Recorder (libsndfile-1.2.0)".
        QVERIFY2(probe.tags.value(programTag).toString().startsWith(kEncoderTag),
                 qPrintable(probe.tags.value(programTag).toString()));
        QCOMPARE(probe.tags.value("album").toString(), tags.station);
        QCOMPARE(probe.tags.value("comment").toString(), tags.streamTitle);
        QCOMPARE(probe.tags.contains("album"), fromStation);
        QCOMPARE(probe.tags.contains("comment"), fromStation);
    }

    // A child records N seconds and is killed before it finishes the file;
    // the next start finds it, repaired, with nearly all of its sound.
    void aKilledRecordingIsRecovered_data() {
        QTest::addColumn<FileFormat>("fileFormat");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::newRow("FLAC") << FileFormat::Flac << 44100 << 2 << 16;
        QTest::newRow("FLAC, 8-bit mono") << FileFormat::Flac << 8000 << 1 << 8;
        QTest::newRow("Opus") << FileFormat::Opus << 48000 << 2 << 16;
        QTest::newRow("Opus, 12 kHz mono") << FileFormat::Opus << 12000 << 1 << 16;
        QTest::newRow("Vorbis") << FileFormat::Vorbis << 44100 << 2 << 16;
        QTest::newRow("MP3") << FileFormat::Mp3 << 44100 << 2 << 16;
        QTest::newRow("MP3, 22 kHz mono") << FileFormat::Mp3 << 22050 << 1 << 16;
    }

    void aKilledRecordingIsRecovered() {
        QFETCH(FileFormat, fileFormat);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        constexpr double kSeconds = 4;
        QTemporaryDir dir;
        const AudioFormat format{rate, channels, bits};
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            auto file =
                EncodedScratchFile::Create(dir.path(), format, StandardEncoding(fileFormat), kTags);
            if (file && AppendTone(*file, kSeconds))
                raise(SIGKILL);
            _exit(1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const QString path = OnlyFile(dir.path());
        QVERIFY(!path.isEmpty());

        const QList<UnsavedRecordings::Recording> found = UnsavedScratchFiles(dir.path()).Find();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].path, path);
        const SoundFile sound = ReadSoundFile(path);
        QVERIFY(sound.ok);
        QVERIFY2(sound.seconds() >= kSeconds - LossAllowed(fileFormat) &&
                     sound.seconds() <= kSeconds,
                 qPrintable(QString("%1 s").arg(sound.seconds())));
        const double rms = RmsDecibels(sound, 0.5, sound.seconds() - 0.1);
        QVERIFY2(std::abs(rms - kToneRms) <= 0.5, qPrintable(QString("%1 dBFS").arg(rms)));
        CheckRepaired(path, found[0].milliseconds, sound);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ProbeFile(path).tags.value("title").toString(), kTags.title);

        // Repaired once: found again as it is.
        const QByteArray repaired = Contents(path);
        QCOMPARE(UnsavedScratchFiles(dir.path()).Find().size(), 1);
        QCOMPARE(Contents(path), repaired);
    }

    // A file whose end was torn (a kill in the middle of a write, a disk that
    // ran full) is cut back to its last whole frame or page, and so is one
    // whose last blocks a power cut left as zeros.
    void aTornEndIsCutOff_data() {
        QTest::addColumn<FileFormat>("fileFormat");
        QTest::addColumn<int>("tornBytes");
        QTest::addColumn<int>("zeros"); // after the torn end
        const std::pair<FileFormat, const char*> formats[] = {{FileFormat::Flac, "FLAC"},
                                                              {FileFormat::Opus, "Opus"},
                                                              {FileFormat::Vorbis, "Vorbis"},
                                                              {FileFormat::Mp3, "MP3"}};
        for (const auto& [format, name] : formats) {
            QTest::addRow("%s, a byte torn off", name) << format << 1 << 0;
            QTest::addRow("%s, 300 bytes torn off", name) << format << 300 << 0;
            QTest::addRow("%s, 4 KiB of zeros after a torn frame", name) << format << 300 << 4096;
        }
    }

    void aTornEndIsCutOff() {
        QFETCH(FileFormat, fileFormat);
        QFETCH(int, tornBytes);
        QFETCH(int, zeros);
        QTemporaryDir dir;
        auto file = EncodedScratchFile::Create(dir.path(), AudioFormat{48000, 2, 16},
                                               StandardEncoding(fileFormat), kTags);
        QVERIFY(file);
        QVERIFY(AppendTone(*file, 3));
        QVERIFY(file->Finish());
        const qint64 torn = QFileInfo(file->path()).size() - tornBytes;
        QVERIFY(QFile::resize(file->path(), torn));
        QVERIFY(QFile::resize(file->path(), torn + zeros));

        const QList<UnsavedRecordings::Recording> found = UnsavedScratchFiles(dir.path()).Find();
        QCOMPARE(found.size(), 1);
        QVERIFY(QFileInfo(file->path()).size() < torn);
        QVERIFY2(found[0].milliseconds <= 3000 &&
                     found[0].milliseconds >= 3000 - LossAllowed(fileFormat) * 1000,
                 qPrintable(QString("%1 ms").arg(found[0].milliseconds)));
        CheckRepaired(file->path(), found[0].milliseconds, ReadSoundFile(file->path()));
    }

    // A copy of the file taken while it is written plays what has reached it.
    void updateHeaderStatesTheSoundSoFar_data() {
        QTest::addColumn<FileFormat>("fileFormat");
        QTest::newRow("FLAC") << FileFormat::Flac;
        QTest::newRow("Opus") << FileFormat::Opus;
        QTest::newRow("Vorbis") << FileFormat::Vorbis;
        QTest::newRow("MP3") << FileFormat::Mp3;
    }

    void updateHeaderStatesTheSoundSoFar() {
        QFETCH(FileFormat, fileFormat);
        QTemporaryDir dir;
        auto file = EncodedScratchFile::Create(dir.path(), AudioFormat{48000, 2, 16},
                                               StandardEncoding(fileFormat), kTags);
        QVERIFY(file);
        QVERIFY(AppendTone(*file, 3));
        file->UpdateHeader();
        const QString copy = dir.filePath("copy." + FileExtension(fileFormat));
        QVERIFY(QFile::copy(file->path(), copy));
        const Probe probe = ProbeFile(copy);
        QVERIFY(probe.ok);
        QVERIFY2(probe.errors.isEmpty(), qPrintable(probe.errors));
        QVERIFY2(probe.seconds > 3 - LossAllowed(fileFormat) && probe.seconds <= 3,
                 qPrintable(Describe(probe)));
        const SoundFile sound = ReadSoundFile(copy);
        QVERIFY(sound.ok);
        QVERIFY2(std::abs(sound.seconds() - probe.seconds) <= 0.07,
                 qPrintable(QString("%1 s").arg(sound.seconds())));
        // The recording goes on, and ends whole.
        QVERIFY(AppendTone(*file, 1));
        QVERIFY(file->Finish());
        QVERIFY(std::abs(ProbeFile(file->path()).seconds - 4) < 0.05);
    }

    // A write that fails (here at the process's file size limit, as at a
    // full disk) leaves a file that plays up to the last whole write, and
    // nothing is written after it.
    void aFailedWriteLeavesAPlayableFile_data() {
        QTest::addColumn<FileFormat>("fileFormat");
        QTest::newRow("FLAC") << FileFormat::Flac;
        QTest::newRow("Opus") << FileFormat::Opus;
        QTest::newRow("Vorbis") << FileFormat::Vorbis;
        QTest::newRow("MP3") << FileFormat::Mp3;
    }

    void aFailedWriteLeavesAPlayableFile() {
        QFETCH(FileFormat, fileFormat);
        QTemporaryDir dir;
        const AudioFormat format{48000, 2, 16};
        auto file =
            EncodedScratchFile::Create(dir.path(), format, StandardEncoding(fileFormat), kTags);
        QVERIFY(file);
        QVERIFY(AppendTone(*file, 2));

        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
        const auto unlimit = [&] {
            setrlimit(RLIMIT_FSIZE, &old);
            signal(SIGXFSZ, oldSignal);
        };
        auto restore = qScopeGuard(unlimit);
        // Room for about one more second.
        const qint64 limit = file->fileBytes() + file->fileBytes() / 2;
        rlimit lower = old;
        lower.rlim_cur = rlim_t(limit);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &lower), 0);

        const qint64 piece = PieceFrames(format);
        qint64 appended = file->bytes();
        for (int i = 0; i < 400 && !file->writeFailed(); ++i) {
            const QByteArray pcm = Tone(format, appended / format.bytesPerFrame(), piece);
            if (file->Append(pcm.constData(), pcm.size()))
                appended += pcm.size();
        }
        QVERIFY(file->writeFailed());
        QCOMPARE(file->writeError(), EFBIG);
        QCOMPARE(file->bytes(), appended);
        const QByteArray more = Tone(format, 0, piece);
        QVERIFY(!file->Append(more.constData(), more.size()));
        QCOMPARE(file->bytes(), appended);
        QVERIFY(QFileInfo(file->path()).size() <= limit);

        const double seconds = double(appended / format.bytesPerFrame()) / format.samplesPerSecond;
        const SoundFile sound = ReadSoundFile(file->path());
        QVERIFY(sound.ok);
        QVERIFY2(sound.seconds() >= seconds - LossAllowed(fileFormat) && sound.seconds() <= seconds,
                 qPrintable(QString("%1 s of %2").arg(sound.seconds()).arg(seconds)));
        const Probe probe = ProbeFile(file->path());
        QVERIFY(probe.ok);
        QVERIFY2(probe.errors.isEmpty(), qPrintable(probe.errors));

        // Finishing writes nothing more, and the next start finds nothing to mend.
        const QByteArray made = Contents(file->path());
        QVERIFY(file->Finish());
        unlimit();
        restore.dismiss();
        const QList<UnsavedRecordings::Recording> found = UnsavedScratchFiles(dir.path()).Find();
        QCOMPARE(found.size(), 1);
        QCOMPARE(Contents(file->path()), made);
        CheckRepaired(file->path(), found[0].milliseconds, sound);
    }

    void createRefusesWhatTheEncoderCannotTake_data() {
        QTest::addColumn<FileFormat>("fileFormat");
        QTest::addColumn<int>("rate");
        QTest::newRow("Opus at 44.1 kHz") << FileFormat::Opus << 44100;
        QTest::newRow("Opus at 22.05 kHz") << FileFormat::Opus << 22050;
        QTest::newRow("MP3 at 96 kHz") << FileFormat::Mp3 << 96000;
        QTest::newRow("WAV") << FileFormat::Wav << 44100;
    }

    void createRefusesWhatTheEncoderCannotTake() {
        QFETCH(FileFormat, fileFormat);
        QFETCH(int, rate);
        QTemporaryDir dir;
        int error = 0;
        QVERIFY(!EncodedScratchFile::Create(dir.path(), AudioFormat{rate, 2, 16},
                                            StandardEncoding(fileFormat), kTags, &error));
        QCOMPARE(error, EINVAL);
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void createTellsWhyTheFolderCannotBeMade() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("unsaved"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        int error = 0;
        QVERIFY(!EncodedScratchFile::Create(dir.filePath("unsaved"), AudioFormat{44100, 2, 16},
                                            StandardEncoding(FileFormat::Flac), kTags, &error));
        QCOMPARE(error, ENOTDIR);
    }

    // As for WAV: locked from the moment the file exists; a file finished to
    // be moved stays locked until the object is gone.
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
        auto file = EncodedScratchFile::Create(dir.path(), AudioFormat{48000, 2, 16},
                                               StandardEncoding(FileFormat::Opus), kTags);
        QVERIFY(file);
        QVERIFY(Locked(file->path()));
        QVERIFY(AppendTone(*file, 0.5));
        QVERIFY(Locked(file->path()));

        const int fd = open(QFile::encodeName(file->path()).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        auto closer = qScopeGuard([fd] { close(fd); });
        if (howLetGo == 2)
            file->Discard();
        else
            QVERIFY(file->Finish(howLetGo == 1));
        QCOMPARE(flock(fd, LOCK_EX | LOCK_NB) != 0, lockedAfter);
        QCOMPARE(QDir(dir.path()).isEmpty(), howLetGo == 2);
        file.reset();
        QCOMPARE(flock(fd, LOCK_EX | LOCK_NB), 0);
    }
};

QTEST_GUILESS_MAIN(TestEncodedScratchFile)
#include "tst_encodedscratchfile.moc"
