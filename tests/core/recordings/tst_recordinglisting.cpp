/*
 * Checks how recordings in a folder are found and described: a header reader that must agree with
 * files libsndfile writes, a listing that keeps only recording files and puts the newest first,
 * the text for lengths and sizes, and the reuse of earlier descriptions while a file's size and
 * modification time stay the same. The helpers write real sound files through libsndfile, or a few
 * raw bytes, and then set modification times so the expected order is fixed. The last two tests
 * drive RecordingsLister, whose result arrives through its listed signal, so they wait on a
 * QSignalSpy that runs the event loop.
 */
#include "core/recordings/recordinglisting.h"
#include "core/recordings/recordingslister.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <atomic>
#include <vector>

namespace {

// A silent sound file as libsndfile writes it, with its own choice of chunks.
bool WriteSound(const QString& path, int format, int rate, int channels, sf_count_t frames) {
    // Zero-initialised, so the fields libsndfile fills in or ignores in write mode, such as
    // frames, start at zero; only rate, channels and format are chosen here.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    // sf_open takes a char path, so the name goes through QFile::encodeName into the local 8-bit
    // file-name encoding.
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    // One interleaved sample per channel per frame: 4410 stereo frames need 8820 zeros.
    const std::vector<short> silence(size_t(frames * channels), 0);
    // sf_writef_short counts frames, not samples, so the result is compared with frames;
    // libsndfile converts the shorts to the file's own sample format, whether 8-bit, float or
    // ADPCM.
    const bool ok = sf_writef_short(file, silence.data(), frames) == frames;
    // The file is closed even after a short write, and its header is finished on close, so only a
    // write and a close that both succeed count.
    return sf_close(file) == 0 && ok;
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as failure as well as a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// ReadWrite opens the file without truncating it, which WriteOnly would do, and setFileTime needs
// an open file.
bool Touch(const QString& path, const QDateTime& when) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(when, QFileDevice::FileModificationTime);
}

// A fixed base time; every modification time below is an offset from it, and the listing's
// modified field is compared back against it.
const QDateTime kMorning(QDate(2024, 5, 1), QTime(9, 30));

// Keeps the listing's order, so a QCOMPARE on the result checks both membership and order.
QStringList Names(const QList<RecordingFile>& recordings) {
    QStringList names;
    for (const RecordingFile& recording : recordings)
        names << recording.name;
    return names;
}

} // namespace

// Each slot writes into its own QTemporaryDir, which is removed when the slot returns.
class TestRecordingListing : public QObject {
    Q_OBJECT

  private slots:
    // libsndfile writes the files the program records, and other programs'
    // files besides; the header reader must agree with it on every one.
    void describesWavFilesAsLibsndfileWroteThem_data() {
        // One row per libsndfile format: what to write, the format text the listing must show, and
        // how far the length may stray.
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tolerance"); // ms
        // 132300 frames at 44100 Hz are exactly 3000 ms, so no tolerance is needed.
        QTest::newRow("CD stereo") << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 44100 << 2 << 132300
                                   << "WAV, 44.1 kHz, 16-bit stereo" << 0;
        QTest::newRow("8-bit mono") << (SF_FORMAT_WAV | SF_FORMAT_PCM_U8) << 11025 << 1 << 11025
                                    << "WAV, 11.025 kHz, 8-bit mono" << 0;
        QTest::newRow("24-bit") << (SF_FORMAT_WAV | SF_FORMAT_PCM_24) << 48000 << 2 << 24000
                                << "WAV, 48 kHz, 24-bit stereo" << 0;
        // libsndfile adds a PEAK chunk to float WAVs, so the reader has to walk past a chunk that
        // PCM files lack.
        QTest::newRow("float, with a PEAK chunk") << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << 96000 << 1
                                                  << 96000 << "WAV, 96 kHz, 32-bit float mono" << 0;
        // WAVEX gives the extensible format chunk; six channels are written as a count rather than
        // as mono or stereo.
        QTest::newRow("extensible, six channels")
            << (SF_FORMAT_WAVEX | SF_FORMAT_PCM_16) << 22050 << 6 << 44100
            << "WAV, 22.05 kHz, 16-bit 6 channels" << 0;
        // An RF64 file is described with the same "WAV" text as a RIFF one.
        QTest::newRow("RF64") << (SF_FORMAT_RF64 | SF_FORMAT_PCM_16) << 44100 << 2 << 44100
                              << "WAV, 44.1 kHz, 16-bit stereo" << 0;
        // µ-law is named in place of a bit depth.
        QTest::newRow("µ-law") << (SF_FORMAT_WAV | SF_FORMAT_ULAW) << 8000 << 1 << 16000
                               << "WAV, 8 kHz, µ-law mono" << 0;
        // Whole blocks: the average rate gives the length to a block.
        QTest::newRow("IMA ADPCM") << (SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM) << 22050 << 1 << 44100
                                   << "WAV, 22.05 kHz, compressed mono" << 50;
    }
    // Writes one file as the row says, then checks both the format text and the length the listing
    // derives from the header.
    void describesWavFilesAsLibsndfileWroteThem() {
        QFETCH(int, format);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, frames);
        QFETCH(int, tolerance);
        QTemporaryDir dir;
        const QString path = dir.filePath("sound.wav");
        QVERIFY(WriteSound(path, format, rate, channels, frames));
        // Describe reads the file's header through the QFileInfo it is given.
        const RecordingFile recording = RecordingFile::Describe(QFileInfo(path));
        QTEST(recording.format, "text");
        // The length is optional, so each row must produce one before it is dereferenced.
        QVERIFY(recording.milliseconds);
        // Truncated integer milliseconds: 24000 frames at 48000 Hz give 500, and 44100 at 22050
        // give 2000.
        const qint64 expected = qint64(frames) * 1000 / rate;
        // On failure the message shows the length actually read.
        QVERIFY2(qAbs(*recording.milliseconds - expected) <= tolerance,
                 qPrintable(QString::number(*recording.milliseconds)));
    }

    // Mixes real recordings, headers of a few bytes, and files that must be left out, then checks
    // order, format text, length, path, size and time in one listing.
    void listsRecordingsNewestFirstAndNothingElse() {
        QTemporaryDir dir;
        const auto at = [&](const char* name) { return dir.filePath(name); };
        // 4410 frames at 44100 Hz are 100 ms, the length expected for both libsndfile WAVs.
        QVERIFY(WriteSound(at("morning.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 4410));
        // The upper-case ending is still listed, so endings are matched without regard to case.
        QVERIFY(WriteSound(at("evening.WAV"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 4410));
        // A real FLAC file, yet no length is expected for it below.
        QVERIFY(WriteSound(at("noon.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 4410));
        // The .ogg and the .opus hold the same four bytes but are expected as "Ogg Vorbis" and
        // "Ogg Opus", so that text follows the ending.
        QVERIFY(WriteBytes(at("b-same-time.ogg"), "OggS"));
        QVERIFY(WriteBytes(at("a-same-time.mp3"), "ID3"));
        QVERIFY(WriteBytes(at("night.opus"), "OggS"));
        QVERIFY(WriteBytes(at("Artist - Title.aac"), "ID3"));
        // A WAV with nothing after "RIFF" is still listed, as plain "WAV" with no length.
        QVERIFY(WriteBytes(at("damaged.wav"), "RIFF"));
        // Not recordings: other endings, hidden files, a save's unfinished
        // copy, a folder with a recording's ending, an ending with no name.
        QVERIFY(WriteBytes(at("notes.txt"), "text"));
        // Each of these, and the folder below, has a name close to a recording's, yet none may
        // appear in the listing.
        QVERIFY(WriteBytes(at(".hidden.wav"), "RIFF"));
        QVERIFY(WriteBytes(at(".copy.wav.part0"), "RIFF"));
        QVERIFY(WriteBytes(at("wave.wav.bak"), "RIFF"));
        QVERIFY(QDir(dir.path()).mkdir("folder.wav"));
        // Every listed file gets a distinct time except the two "same-time" files, which share
        // 14:30 so that the tie-break shows.
        QVERIFY(Touch(at("morning.wav"), kMorning));
        QVERIFY(Touch(at("noon.flac"), kMorning.addSecs(3 * 3600)));
        QVERIFY(Touch(at("a-same-time.mp3"), kMorning.addSecs(5 * 3600)));
        QVERIFY(Touch(at("b-same-time.ogg"), kMorning.addSecs(5 * 3600)));
        QVERIFY(Touch(at("evening.WAV"), kMorning.addSecs(9 * 3600)));
        QVERIFY(Touch(at("night.opus"), kMorning.addSecs(13 * 3600)));
        QVERIFY(Touch(at("Artist - Title.aac"), kMorning.addSecs(11 * 3600)));
        // A month before the rest, so the damaged file sorts last.
        QVERIFY(Touch(at("damaged.wav"), kMorning.addDays(-30)));

        // Uses the default reader and no earlier listing.
        const QList<RecordingFile> recordings = ListRecordings(dir.path());
        // Newest first: +13 h, +11 h, +9 h, the two +5 h files in ascending name order, +3 h, the
        // base time, then -30 days.
        QCOMPARE(Names(recordings),
                 (QStringList{"night.opus", "Artist - Title.aac", "evening.WAV", "a-same-time.mp3",
                              "b-same-time.ogg", "noon.flac", "morning.wav", "damaged.wav"}));
        QStringList formats;
        QStringList lengths;
        for (const RecordingFile& recording : recordings) {
            formats << recording.format;
            lengths << (recording.milliseconds ? QString::number(*recording.milliseconds) : "-");
            // The path is the folder joined with the name.
            QCOMPARE(recording.path, dir.filePath(recording.name));
            // The size is the file's size on disk, whether or not its header could be read.
            QCOMPARE(recording.bytes, QFileInfo(recording.path).size());
        }
        QCOMPARE(formats,
                 (QStringList{"Ogg Opus", "AAC", "WAV, 44.1 kHz, 16-bit stereo", "MP3",
                              "Ogg Vorbis", "FLAC", "WAV, 44.1 kHz, 16-bit stereo", "WAV"}));
        // Only the two libsndfile WAVs get a length; the FLAC, the short headers and the damaged
        // WAV get none.
        QCOMPARE(lengths, (QStringList{"-", "-", "100", "-", "-", "-", "100", "-"}));
        // Index 6 is morning.wav, whose time was set to the base time exactly.
        QCOMPARE(recordings[6].modified, kMorning);
    }

    // A folder that does not exist and an empty path both give an empty list rather than an error.
    void listsNothingForAFolderThatIsNotThere() {
        QTemporaryDir dir;
        QVERIFY(ListRecordings(dir.filePath("missing")).isEmpty());
        QVERIFY(ListRecordings(QString()).isEmpty());
    }

    // Lengths are rounded to the nearest second with halves going up, and hours appear only from
    // one hour on.
    void formatsLengths_data() {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "0:00";
        QTest::newRow("rounded down") << qint64(4499) << "0:04";
        QTest::newRow("rounded up") << qint64(4500) << "0:05";
        // 59500 ms rounds to 60 s, which carries over into 1:00.
        QTest::newRow("up to a minute") << qint64(59500) << "1:00";
        // 3599499 ms rounds down to 3599 s, the last second that still shows no hours.
        QTest::newRow("last second below an hour") << qint64(3599499) << "59:59";
        QTest::newRow("an hour") << qint64(3600000) << "1:00:00";
        QTest::newRow("hours, minutes and seconds") << qint64(3723000) << "1:02:03";
        // 60000000 ms are 1000 minutes, or 16 h 40 min.
        QTest::newRow("a thousand minutes") << qint64(60000000) << "16:40:00";
        // Hours are not capped, so 100 hours keep three digits.
        QTest::newRow("past a hundred hours") << qint64(360000000) << "100:00:00";
    }
    void formatsLengths() {
        QFETCH(qint64, milliseconds);
        QTEST(FormatLength(milliseconds), "text");
    }

    // Sizes use decimal units of 1000 with one decimal place; below 1000 they stay in bytes.
    void formatsSizes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << "0 bytes";
        QTest::newRow("bytes") << qint64(999) << "999 bytes";
        QTest::newRow("kilobytes") << qint64(1500) << "1.5 kB";
        // 10584044 bytes are about 10.58 MB, which rounds to 10.6.
        QTest::newRow("a minute of CD") << qint64(10584044) << "10.6 MB";
        // A size beyond the 32-bit range, hence the qint64 column.
        QTest::newRow("past 4 GiB") << qint64(10600000000) << "10.6 GB";
    }
    void formatsSizes() {
        QFETCH(qint64, bytes);
        QTEST(FormatSize(bytes), "text");
    }

    // A file read once is not read again while its size and time stay.
    void listingReadsOnlyFilesThatChanged() {
        // Two files with the same time; only one of them later changes size.
        QTemporaryDir dir;
        const auto at = [&](const char* name) { return dir.filePath(name); };
        QVERIFY(WriteSound(at("same.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 8000));
        QVERIFY(WriteSound(at("grows.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 8000));
        QVERIFY(Touch(at("same.wav"), kMorning));
        QVERIFY(Touch(at("grows.wav"), kMorning));
        QStringList read;
        // Passes each request on to ReadSoundFromHeaders and records the file name, so the test
        // can see which files were opened.
        const SoundReader reader = [&read](const QString& path, Container container) {
            read << QFileInfo(path).fileName();
            return ReadSoundFromHeaders(path, container);
        };
        // With no earlier listing, every recording is read.
        const QList<RecordingFile> first = ListRecordings(dir.path(), reader);
        // The test does not rely on the order of reads, so the names are sorted before comparing.
        read.sort();
        QCOMPARE(read, (QStringList{"grows.wav", "same.wav"}));

        read.clear();
        // Doubling the frames changes the size, while the Touch that follows puts the time back,
        // so size alone has to trigger the re-read.
        QVERIFY(WriteSound(at("grows.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 16000));
        QVERIFY(Touch(at("grows.wav"), kMorning));
        // The first listing is handed back as the earlier result that unchanged files are taken
        // from.
        const QList<RecordingFile> second = ListRecordings(dir.path(), reader, first);
        QCOMPARE(read, QStringList{"grows.wav"});
        // Both files share a time, so name order decides.
        QCOMPARE(Names(second), (QStringList{"grows.wav", "same.wav"}));
        // 16000 frames at 8000 Hz are 2000 ms from the new read; same.wav keeps its 1000 ms from
        // the first listing.
        QCOMPARE(second[0].milliseconds.value_or(-1), 2000);
        QCOMPARE(second[1].milliseconds.value_or(-1), 1000);
    }

    // The lister reads on its worker with the reader it is given, and tells
    // what that reader reads.
    void listerReadsWithItsReader() {
        // The file's bytes are never parsed, because the custom reader below answers without
        // opening it.
        QTemporaryDir dir;
        QVERIFY(WriteBytes(dir.filePath("station.aac"), "not read by the core"));
        // Atomic because the reader runs on the lister's worker while the test thread reads the
        // count.
        std::atomic<int> reads = 0;
        RecordingsLister lister([&reads](const QString&, Container container) {
            ++reads;
            // Only an ADTS request is answered, so a described result shows that the .aac ending
            // was mapped to Container::Adts.
            return container == Container::Adts
                       ? std::optional(RecordingSound{1234, 22050, 1, QString()})
                       : std::nullopt;
        });
        QSignalSpy listed(&lister, &RecordingsLister::listed);
        lister.List(dir.path());
        // wait runs the event loop until the signal arrives or 60 s pass.
        QVERIFY(listed.wait(60000));
        // The signal's first argument is the folder and its second the list.
        const QList<RecordingFile> recordings = listed[0][1].value<QList<RecordingFile>>();
        QCOMPARE(recordings.size(), 1);
        // The text is built from the reader's answer: 22050 Hz as "22.05 kHz" and one channel as
        // mono.
        QCOMPARE(recordings[0].format, "AAC, 22.05 kHz, mono");
        QCOMPARE(recordings[0].milliseconds.value_or(-1), 1234);
        // Listed again unchanged: told again, not read again.
        lister.List(dir.path());
        QVERIFY(listed.wait(60000));
        QCOMPARE(listed[1][1].value<QList<RecordingFile>>()[0].format, "AAC, 22.05 kHz, mono");
        // Still one read: the second listing reused the lister's own earlier description of the
        // unchanged file.
        QCOMPARE(reads.load(), 1);
    }

    // Asked for one folder and then another before the first listing is
    // done, the lister tells only the second.
    void listerTellsOnlyTheFolderAskedForLast() {
        // Each folder holds one file of a different name, so the listing that arrives shows which
        // request was answered.
        QTemporaryDir first;
        QTemporaryDir second;
        QVERIFY(WriteBytes(first.filePath("first.wav"), "RIFF"));
        QVERIFY(WriteBytes(second.filePath("second.wav"), "RIFF"));
        RecordingsLister lister;
        QSignalSpy listed(&lister, &RecordingsLister::listed);
        // Both requests are made before the event loop runs.
        lister.List(first.path());
        lister.List(second.path());
        QVERIFY(listed.wait(60000));
        // Only one signal arrives: the first folder's listing is never reported.
        QCOMPARE(listed.count(), 1);
        QCOMPARE(listed[0][0].toString(), second.path());
        QCOMPARE(Names(listed[0][1].value<QList<RecordingFile>>()), QStringList{"second.wav"});
    }
};

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestRecordingListing)
#include "tst_recordinglisting.moc"
