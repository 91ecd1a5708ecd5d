// The LAME front end in tools/, started the way the encoder window starts it:
// the options, then one argument holding the file selection, unexpanded, with
// no shell in between.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kSampleRate = 44100;
// A fifth of a second: several MP3 frames, and quick to encode and decode.
constexpr double kSeconds = 0.2;
// 44100 × 0.2 gives 8820 frames.
constexpr int kFrames = static_cast<int>(kSampleRate * kSeconds);
// LAME's decoder trims the encoder's delay and padding; when LAME resamples
// (it does at low bitrates) a frame or two of padding stays.
constexpr double kLengthTolerance = 0.06;

// A CD quality WAV (16-bit stereo, 44100 Hz) of a 1 kHz tone.
QByteArray ToneWav() {
    // Stereo at 16 bits is 4 bytes per frame, so the data is 8820 × 4 = 35280 bytes. Each sample
    // is written to both channels.
    constexpr int channels = 2;
    constexpr int bytesPerFrame = channels * 2;
    QByteArray data;
    data.reserve(kFrames * bytesPerFrame);
    for (int i = 0; i < kFrames; ++i) {
        const auto sample = static_cast<qint16>(
            std::lround(8000 * std::sin(2 * std::numbers::pi * 1000 * i / kSampleRate)));
        for (int c = 0; c < channels; ++c) {
            // Low byte first, since WAV samples are little-endian.
            data += static_cast<char>(sample & 0xff);
            data += static_cast<char>((sample >> 8) & 0xff);
        }
    }
    const auto u32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
        return bytes;
    };
    // The first two bytes of the little-endian 4-byte form hold a 16-bit value.
    const auto u16 = [&](quint16 value) { return u32(value).first(2); };
    // The RIFF size of 36 plus the data size counts everything after the size field: "WAVE" (4),
    // the fmt header and body (8 + 16), and the data header (8). The fmt body is PCM format 1, 2
    // channels, 44100 Hz, a byte rate of 176400, 4 bytes per frame and 16 bits.
    return "RIFF" + u32(36 + data.size()) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(channels) +
           u32(kSampleRate) + u32(kSampleRate * bytesPerFrame) + u16(bytesPerFrame) + u16(16) +
           "data" + u32(data.size()) + data;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // An unreadable file gives an empty array, which Mp3Problem reports as holding 0 bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// setFileTime needs an open file, hence the ReadWrite open, which keeps the content.
bool SetModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(time, QFileDevice::FileModificationTime);
}

// "take 1.wav" -> "take 1.mp3"; a name without an extension gets ".mp3" added.
QString Mp3Name(const QString& wav) {
    const QString suffix = QFileInfo(wav).suffix();
    // chopped keeps the dot: "two three.WAV" becomes "two three.mp3". "take" has no suffix and
    // becomes "take.mp3".
    return suffix.isEmpty() ? wav + ".mp3" : wav.chopped(suffix.size()) + "mp3";
}

struct Result {
    // -1 marks a run that did not end normally, so it never passes the checks for 0 or for a value
    // greater than 0.
    int status = -1;
    QString errors;
};

Result RunEncoder(const QStringList& arguments, const QString& workingFolder) {
    QProcess encoder;
    encoder.setWorkingDirectory(workingFolder);
    // Arguments go straight to the program with no shell, so patterns reach the encoder
    // unexpanded, as the window passes them.
    encoder.start(TANDIX_SOURCE_DIR "/tools/bladeenc", arguments);
    // Waits up to 120 s. A timeout or crash returns -1 with Qt's error text.
    if (!encoder.waitForFinished(120000) || encoder.exitStatus() != QProcess::NormalExit)
        return {-1, "the encoder did not finish: " + encoder.errorString()};
    // Only standard error is kept. Tests expect it to be empty on success, so any warning fails
    // them.
    return {encoder.exitCode(), QString::fromLocal8Bit(encoder.readAllStandardError())};
}

// What is wrong with an MP3 that should hold the test tone at this bitrate:
// empty when nothing is.
QString Mp3Problem(const QString& mp3, int kbps, int channels) {
    const QByteArray bytes = ReadFile(mp3);
    qsizetype pos = 0;
    // An ID3v2 size is four bytes of 7 bits each, most significant first. Size bytes 0, 0, 2, 1
    // give 2·128 + 1 = 257, so the frame starts at 10 + 257 = 267.
    if (bytes.startsWith("ID3") && bytes.size() >= 10) { // skip the tag: 10 + synchsafe size
        pos = 10;
        for (int i = 6; i < 10; ++i)
            pos += qsizetype(bytes[i] & 0x7f) << (7 * (9 - i));
    }
    // A frame header needs 4 bytes.
    if (bytes.size() < pos + 4)
        return QString("%1 holds %2 bytes").arg(mp3).arg(bytes.size());
    const auto at = [&](int i) { return static_cast<unsigned char>(bytes[pos + i]); };
    // The frame sync is 11 set bits: all of the first byte and the top three bits of the second.
    if (at(0) != 0xff || (at(1) & 0xe0) != 0xe0)
        return QString("%1 does not start with a frame sync").arg(mp3);
    // Layer III; at low bitrates LAME may choose a lower sample rate, and with
    // it MPEG-2 or 2.5 and their table of bitrates.
    const int version = (at(1) >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    // The layer bits 01 mean Layer III; version value 1 is reserved.
    if (((at(1) >> 1) & 3) != 1 || version == 1)
        return QString("%1 is not MPEG Layer III").arg(mp3);
    static constexpr int kMpeg1Bitrates[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                               112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int kMpeg2Bitrates[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                               64, 80, 96, 112, 128, 144, 160, 0};
    // The bitrate index is the top four bits of the third header byte. Index 0 and index 15 give
    // 0, which matches no expected bitrate.
    const int found = (version == 3 ? kMpeg1Bitrates : kMpeg2Bitrates)[at(2) >> 4];
    if (found != kbps)
        return QString("%1 has %2 kbit/s, not %3").arg(mp3).arg(found).arg(kbps);
    // Channel mode 3 in the top two bits of the fourth byte is single channel; every other mode
    // counts as stereo here.
    if (const bool mono = (at(3) >> 6) == 3; mono != (channels == 1))
        return QString("%1 is %2").arg(mp3, mono ? "mono" : "stereo");

    const QString decoded = mp3 + ".decoded";
    // LAME decodes to a side file, which is read and removed before the WAV is checked.
    if (QProcess::execute("lame", {"--quiet", "--decode", mp3, decoded}) != 0)
        return QString("%1 does not decode").arg(mp3);
    const QByteArray wav = ReadFile(decoded);
    QFile::remove(decoded);
    const auto u32 = [&](qsizetype i) { return qFromLittleEndian<quint32>(wav.constData() + i); };
    const auto u16 = [&](qsizetype i) { return qFromLittleEndian<quint16>(wav.constData() + i); };
    if (!wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return QString("%1 decodes to no WAV").arg(mp3);
    int decodedChannels = 0;
    int bytesPerFrame = 0;
    quint32 rate = 0;
    // Walks the RIFF chunks from offset 12. Each chunk takes 8 header bytes plus the size stored
    // at its offset 4.
    for (qsizetype chunk = 12; chunk + 8 <= wav.size(); chunk += 8 + u32(chunk + 4)) {
        const QByteArray id = wav.mid(chunk, 4);
        // Fields within fmt, counted from the chunk start: channels at 10, sample rate at 12,
        // block align at 20.
        if (id == "fmt " && chunk + 24 <= wav.size()) {
            decodedChannels = u16(chunk + 10);
            rate = u32(chunk + 12);
            bytesPerFrame = u16(chunk + 20);
        } else if (id == "data" && bytesPerFrame > 0 && rate > 0) {
            const qsizetype size = std::min<qsizetype>(u32(chunk + 4), wav.size() - chunk - 8);
            // The tone itself at 44100 Hz stereo gives 35280 / 4 / 44100 = 0.2 s.
            const double seconds = double(size) / bytesPerFrame / rate;
            if (decodedChannels != channels)
                return QString("%1 decodes to %2 channels").arg(mp3).arg(decodedChannels);
            // Accepts 0.14 s to 0.26 s.
            if (std::abs(seconds - kSeconds) > kLengthTolerance)
                return QString("%1 decodes to %2 s").arg(mp3).arg(seconds);
            return {};
        }
    }
    // Reached when the chunks end without a data chunk following a usable fmt chunk.
    return QString("%1 decodes to a WAV without sound").arg(mp3);
}

QStringList Leftovers(const QString& folder) {
    // QDir::Hidden also lists names that start with a dot.
    return QDir(folder).entryList({"*.part"}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestBladeenc : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // Runs once before all tests; every conversion check decodes with lame.
        QVERIFY2(!QStandardPaths::findExecutable("lame").isEmpty(), "LAME is not installed");
    }

    // An argument naming an existing file is that file, even when its name
    // would match other files as a pattern; otherwise only its last part is a
    // pattern, and the folder is taken as it is named.
    void theSelectionGivesItsWavFiles_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("wavs");
        QTest::addColumn<QString>("selection"); // <folder> stands for the folder's full path
        QTest::addColumn<QStringList>("converted");
        // "take 1 ax.wav" would match the pattern as a glob ([a] matches a, ? matches x, * matches
        // nothing), but only the file named literally may be converted.
        QTest::newRow("a file whose name is a pattern")
            << "Recordings [2024]" << QStringList{"take 1 [a]?*.wav", "take 1 ax.wav"}
            << "<folder>/take 1 [a]?*.wav" << QStringList{"take 1 [a]?*.wav"};
        // The folder name holds glob characters but is taken as named. "two three.WAV" shows the
        // .wav match ignores case, and notes.txt is not picked.
        QTest::newRow("a pattern in a folder whose name is one")
            << "Recordings [2024] *?" << QStringList{"one.wav", "two three.WAV", "notes.txt"}
            << "<folder>/*.wav" << QStringList{"one.wav", "two three.WAV"};
        // [13] matches 1 and 3, so take 2.wav gets no MP3.
        QTest::newRow("a pattern with brackets")
            << "My [Recordings]" << QStringList{"take 1.wav", "take 2.wav", "take 3.wav"}
            << "<folder>/take [13].wav" << QStringList{"take 1.wav", "take 3.wav"};
        QTest::newRow("a relative pattern")
            << "Rec ?" << QStringList{"a b.wav"} << "Rec ?/*.wav" << QStringList{"a b.wav"};
        // The dot in the folder name is no extension, so the file becomes "take.mp3" in that
        // folder.
        QTest::newRow("a file without an extension in a folder with a dot")
            << "v1.2 [x]" << QStringList{"take"} << "<folder>/take" << QStringList{"take"};
    }

    void theSelectionGivesItsWavFiles() {
        QFETCH(QString, folder);
        QFETCH(QStringList, wavs);
        QFETCH(QString, selection);
        QFETCH(QStringList, converted);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString path = root.filePath(folder);
        QVERIFY(QDir().mkpath(path));
        for (const QString& wav : wavs)
            QVERIFY(WriteFile(path + '/' + wav, ToneWav()));

        // The selection is the only argument, with the placeholder replaced in place.
        const Result result = RunEncoder({selection.replace("<folder>", path)}, root.path());
        QCOMPARE(result.errors, QString());
        QCOMPARE(result.status, 0);
        for (const QString& wav : wavs) {
            const QString mp3 = path + '/' + Mp3Name(wav);
            // An MP3 must exist for exactly the WAVs listed as converted.
            QVERIFY2(QFileInfo::exists(mp3) == converted.contains(wav), qPrintable(mp3));
            if (converted.contains(wav)) {
                // With no options the encoder is expected to write 128 kbit/s stereo.
                const QString problem = Mp3Problem(mp3, 128, 2);
                QVERIFY2(problem.isEmpty(), qPrintable(problem));
            }
        }
        QCOMPARE(Leftovers(path), QStringList());
    }

    // The window adds each chosen bitrate straight after the command line as
    // it stands, so options arrive glued together.
    void optionsAsTheWindowBuildsThem_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("kbps");
        QTest::addColumn<int>("channels");
        QTest::newRow("none") << QStringList{} << 128 << 2;
        // "-128-64" is how the window glues two chosen bitrates; the later one, 64, must win.
        QTest::newRow("two bitrates chosen: the last counts") << QStringList{"-128-64"} << 64 << 2;
        // The typed options must be accepted without any message on standard error.
        QTest::newRow("typed options") << QStringList{"-128", "-mono", "-quit"} << 128 << 1;
        // The chosen bitrate arrives glued to the last typed option, "-quit-192", and still
        // counts.
        QTest::newRow("a bitrate chosen after typed options")
            << QStringList{"-128", "-mono", "-quit-192"} << 192 << 1;
        // 40 kbit/s appears only in the MPEG-1 table here, so this row expects an MPEG-1 header.
        QTest::newRow("a bitrate chosen after mono") << QStringList{"-mono-40"} << 40 << 1;
    }

    void optionsAsTheWindowBuildsThem() {
        QFETCH(QStringList, options);
        QFETCH(int, kbps);
        QFETCH(int, channels);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString folder = root.filePath("My Recordings [1]");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(WriteFile(folder + "/take.wav", ToneWav()));

        // The selection goes last, after the options, as the window passes it.
        const Result result = RunEncoder(options << folder + "/*.wav", root.path());
        QCOMPARE(result.errors, QString());
        QCOMPARE(result.status, 0);
        const QString problem = Mp3Problem(folder + "/take.mp3", kbps, channels);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // What cannot be converted is reported, with a non-zero status, and
    // leaves no MP3 behind.
    void whatCannotBeConvertedIsReported_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("wavs");
        QTest::addColumn<QStringList>("texts"); // files that hold no sound
        QTest::addColumn<QString>("selection"); // <folder> and <root> stand for full paths
        QTest::addColumn<QString>("message");
        const QString noMatch = "bladeenc: no WAV file matches ";
        QTest::newRow("a pattern that matches nothing")
            << QStringList{} << QStringList{} << QStringList{"notes.txt"} << "<folder>/*.wav"
            << noMatch + "<folder>/*.wav";
        // Only "take 2.wav" exists, so "take [3].wav" names no file and matches none.
        QTest::newRow("a file that does not exist")
            << QStringList{} << QStringList{"take 2.wav"} << QStringList{}
            << "<folder>/take [3].wav" << noMatch + "<folder>/take [3].wav";
        // The real folder is "Recordings [2024]". As a glob, "Recordings ?2024?" would match it,
        // but the folder part is taken as named, so nothing matches.
        QTest::newRow("a pattern in the folder's name")
            << QStringList{} << QStringList{"take.wav"} << QStringList{}
            << "<root>/Recordings ?2024?/*.wav" << noMatch + "<root>/Recordings ?2024?/*.wav";
        // A .wav name on text content must be refused by its content.
        QTest::newRow("a file that is not a WAV")
            << QStringList{} << QStringList{} << QStringList{"notes.wav"} << "<folder>/*.wav"
            << "bladeenc: <folder>/notes.wav is not a WAV file";
        // 100 is not among the allowed bitrates, so the run is refused.
        QTest::newRow("no such bitrate") << QStringList{"-128-100"} << QStringList{"take.wav"}
                                         << QStringList{} << "<folder>/*.wav"
                                         << "bladeenc: 100 is not a bitrate";
    }

    void whatCannotBeConvertedIsReported() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, wavs);
        QFETCH(QStringList, texts);
        QFETCH(QString, selection);
        QFETCH(QString, message);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString folder = root.filePath("Recordings [2024]");
        QVERIFY(QDir().mkpath(folder));
        for (const QString& wav : wavs)
            QVERIFY(WriteFile(folder + '/' + wav, ToneWav()));
        for (const QString& text : texts)
            QVERIFY(WriteFile(folder + '/' + text, "not a sound\n"));
        const auto paths = [&](QString text) {
            return text.replace("<folder>", folder).replace("<root>", root.path());
        };

        const Result result = RunEncoder(options << paths(selection), root.path());
        // Greater than 0 excludes both success and the -1 of a run that never ended normally.
        QVERIFY2(result.status > 0, qPrintable(QString::number(result.status)));
        QVERIFY2(result.errors.contains(paths(message)), qPrintable(result.errors));
        // A refused run must leave neither MP3 nor .part files in the folder.
        QCOMPARE(QDir(folder).entryList({"*.mp3", "*.part"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // An MP3 newer than its WAV is up to date: left as it is, quietly, while
    // the other WAVs of the folder are converted. An older one may be another
    // recording's: it is never replaced, and the run says so.
    void anExistingMp3IsNeverReplaced_data() {
        QTest::addColumn<int>("mp3AgeSeconds"); // relative to its WAV
        QTest::addColumn<bool>("told");
        QTest::newRow("an MP3 newer than its WAV") << 3600 << false;
        QTest::newRow("an MP3 older than its WAV") << -3600 << true;
    }

    void anExistingMp3IsNeverReplaced() {
        QFETCH(int, mp3AgeSeconds);
        QFETCH(bool, told);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString folder = root.filePath("Recordings [2024]");
        QVERIFY(QDir().mkpath(folder));
        const QString wav = folder + "/old take.wav";
        const QString mp3 = folder + "/old take.mp3";
        const QByteArray earlier = "an MP3 made earlier";
        QVERIFY(WriteFile(wav, ToneWav()));
        QVERIFY(WriteFile(mp3, earlier));
        QVERIFY(WriteFile(folder + "/new take.wav", ToneWav()));
        // A fixed time lets both modification times be set exactly, one hour apart.
        const QDateTime recorded(QDate(2024, 3, 14), QTime(21, 5));
        QVERIFY(SetModified(wav, recorded));
        QVERIFY(SetModified(mp3, recorded.addSecs(mp3AgeSeconds)));

        const Result result = RunEncoder({folder + "/*.wav"}, root.path());
        // An older MP3 gives this exact single line; a newer one gives no output at all.
        QCOMPARE(result.errors, told ? "bladeenc: " + mp3 + " is there already and is kept; " +
                                           wav + " is not converted\n"
                                     : QString());
        // Keeping an older MP3 still counts as a failure, status 1, though new take.wav is
        // converted.
        QCOMPARE(result.status, told ? 1 : 0);
        // The MP3 keeps its content in both rows.
        QCOMPARE(ReadFile(mp3), earlier);
        QCOMPARE(QDir(folder).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
        const QString problem = Mp3Problem(folder + "/new take.mp3", 128, 2);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TestBladeenc)
#include "tst_bladeenc.moc"
