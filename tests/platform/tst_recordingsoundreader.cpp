// The list of recordings reads every format it lists: each row's length,
// rate and channels, from files written the way the program and stations
// write them.
#include "core/recordings/recordinglisting.h"
#include "platform/recordingsoundreader.h"
#include "platform/testsignal.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

namespace {

// Every generated file is 3 s long, so the expected length is 3000 ms.
constexpr double kSeconds = 3;

// Three seconds of a tone written by ffmpeg with `codec`, as a station
// sends it; empty when it ran, the errors otherwise.
QString MakeWithFfmpeg(const QString& path, const QStringList& codec) {
    QProcess ffmpeg;
    // Asks the lavfi sine source for a 440 Hz tone lasting kSeconds in two channels, then adds the
    // codec options and the output path. -y overwrites an existing file, and -v error keeps stderr
    // to errors, so it can be returned as the message.
    ffmpeg.start("ffmpeg",
                 QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                             QStringLiteral("sine=frequency=440:duration=%1").arg(kSeconds), "-ac",
                             "2"} +
                     codec + QStringList{path});
    // Waits at most 120000 ms, two minutes. A timeout or a failed start returns a message built
    // from errorString().
    if (!ffmpeg.waitForFinished(120000))
        return QStringLiteral("ffmpeg did not finish: ") + ffmpeg.errorString();
    // Exit code 0 gives an empty string, which the test compares against, so that on failure
    // ffmpeg's errors appear in the test output.
    return ffmpeg.exitCode() == 0 ? QString()
                                  : QString::fromLocal8Bit(ffmpeg.readAllStandardError());
}

} // namespace

class TestRecordingSoundReader : public QObject {
    Q_OBJECT

  private slots:
    void eachFormatShowsItsLengthRateAndChannels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sndfileFormat"); // 0: made with ffmpeg
        QTest::addColumn<QStringList>("ffmpeg");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("text");
        // The tolerance is in milliseconds and may only be used up by a file that is longer than 3
        // s.
        QTest::addColumn<int>("tolerance"); // ms: the frames an encoder adds
        const QStringList none;
        // Rows with a libsndfile format are written directly at the given rate and channels; the
        // text is what the list must show.
        QTest::newRow("WAV") << "take.wav" << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << none << 44100
                             << 2 << "WAV, 44.1 kHz, 16-bit stereo" << 0;
        QTest::newRow("FLAC") << "take.flac" << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << none << 44100
                              << 2 << "FLAC, 44.1 kHz, 16-bit stereo" << 0;
        QTest::newRow("FLAC, 24-bit mono")
            << "take.flac" << (SF_FORMAT_FLAC | SF_FORMAT_PCM_24) << none << 96000 << 1
            << "FLAC, 96 kHz, 24-bit mono" << 0;
        QTest::newRow("Ogg Vorbis") << "take.ogg" << (SF_FORMAT_OGG | SF_FORMAT_VORBIS) << none
                                    << 44100 << 2 << "Ogg Vorbis, 44.1 kHz, stereo" << 0;
        QTest::newRow("Ogg Opus") << "take.opus" << (SF_FORMAT_OGG | SF_FORMAT_OPUS) << none
                                  << 48000 << 2 << "Ogg Opus, 48 kHz, stereo" << 0;
        QTest::newRow("Ogg Opus, 24 kHz mono")
            << "take.opus" << (SF_FORMAT_OGG | SF_FORMAT_OPUS) << none << 24000 << 1
            << "Ogg Opus, 24 kHz, mono" << 0;
        // LAME's tag states the encoder's delay and padding: exact.
        QTest::newRow("MP3") << "take.mp3" << (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) << none
                             << 44100 << 2 << "MP3, 44.1 kHz, stereo" << 0;
        QTest::newRow("MP3, MPEG-2 mono")
            << "take.mp3" << (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) << none << 22050 << 1
            << "MP3, 22.05 kHz, mono" << 0;
        // A station's: no tag, so the frames are counted, the encoder's
        // delay and last frame's padding with them (two frames of 26 ms).
        QTest::newRow("MP3 of a variable bitrate, untagged")
            << "station.mp3" << 0
            << QStringList{"-c:a", "libmp3lame", "-q:a", "4", "-write_xing", "0", "-f", "mp3"}
            << 44100 << 2 << "MP3, 44.1 kHz, stereo" << 60;
        QTest::newRow("MPEG layer II kept as .mp3")
            << "station.mp3" << 0 << QStringList{"-c:a", "mp2", "-b:a", "192k", "-f", "mp2"}
            << 44100 << 2 << "MP3, 44.1 kHz, stereo" << 60;
        // Frames of 1024 samples, 23 ms: the encoder's priming and padding.
        QTest::newRow("AAC") << "station.aac" << 0
                             << QStringList{"-c:a", "aac", "-b:a", "96k", "-f", "adts"} << 44100
                             << 2 << "AAC, 44.1 kHz, stereo" << 50;
    }
    void eachFormatShowsItsLengthRateAndChannels() {
        QFETCH(QString, name);
        QFETCH(int, sndfileFormat);
        QFETCH(QStringList, ffmpeg);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, tolerance);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // A nonzero libsndfile format is written by WriteToneFile; a zero means the ffmpeg options
        // produce the file instead.
        if (sndfileFormat)
            QVERIFY(WriteToneFile(path, sndfileFormat, rate, channels, kSeconds));
        else
            QCOMPARE(MakeWithFfmpeg(path, ffmpeg), QString());

        // Lists the temporary folder using ReadRecordingSound as the reader; the folder holds only
        // the one file just written.
        const QList<RecordingFile> rows = ListRecordings(dir.path(), ReadRecordingSound);
        QCOMPARE(rows.size(), 1);
        QTEST(rows[0].format, "text");
        // milliseconds is optional. If it is absent the check fails and shows the format text.
        QVERIFY2(rows[0].milliseconds, qPrintable(rows[0].format));
        // off is the measured length minus 3000. A longer file may be over by tolerance + 1 ms, a
        // shorter one under by at most 1 ms. For example, AAC at 3046 ms gives off = 46 ≤ 51 and
        // passes, while 2998 ms gives −2 and fails.
        const qint64 off = *rows[0].milliseconds - qint64(kSeconds * 1000);
        QVERIFY2(off >= 0 ? off <= tolerance + 1 : -off <= 1,
                 qPrintable(QString::number(*rows[0].milliseconds)));
    }

    // What cannot be read keeps its format's name, with no length.
    void aDamagedFileShowsItsFormatAlone_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("FLAC") << "broken.flac"
                              << "FLAC";
        QTest::newRow("Ogg Vorbis") << "broken.ogg"
                                    << "Ogg Vorbis";
        QTest::newRow("Ogg Opus") << "broken.opus"
                                  << "Ogg Opus";
        QTest::newRow("MP3") << "broken.mp3"
                             << "MP3";
        QTest::newRow("AAC") << "broken.aac"
                             << "AAC";
        QTest::newRow("WAV") << "broken.wav"
                             << "WAV";
    }
    void aDamagedFileShowsItsFormatAlone() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 100 copies of a 29-byte phrase, 2900 bytes of text under a sound extension. The row must
        // still name the format from the extension and show no length.
        file.write(QByteArray("not a sound file, only text. ").repeated(100));
        file.close();
        const QList<RecordingFile> rows = ListRecordings(dir.path(), ReadRecordingSound);
        QCOMPARE(rows.size(), 1);
        QTEST(rows[0].format, "text");
        QVERIFY(!rows[0].milliseconds);
    }
};

QTEST_GUILESS_MAIN(TestRecordingSoundReader)
#include "tst_recordingsoundreader.moc"
