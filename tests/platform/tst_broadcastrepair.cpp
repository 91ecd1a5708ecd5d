// A station recorded as it was broadcast and cut short by a crash: whatever
// its MPEG layer or AAC, the torn frame at its end is cut off, and the
// recovery offers it with its length.
#include "platform/linux/scratch/unsavedscratchfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kSeconds = 3;

// The station's file as the recorder names it.
const QString kName = QStringLiteral("unsaved-20240501-093000-4242-1.");

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& contents) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Runs ffmpeg; empty when it ran cleanly, what it said otherwise.
QString Ffmpeg(const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y"} + arguments);
    if (!ffmpeg.waitForFinished(120000))
        return QStringLiteral("ffmpeg did not finish: ") + ffmpeg.errorString();
    const QString said = QString::fromLocal8Bit(ffmpeg.readAllStandardError());
    return ffmpeg.exitCode() == 0 ? said : QStringLiteral("ffmpeg failed: ") + said;
}

// The ID3v2 tag that heads a station's file: a title and padding.
QByteArray Id3Tag() {
    const QByteArray frame = QByteArray("TIT2", 4) + QByteArray("\x00\x00\x00\x0A\x00\x00", 6) +
                             QByteArray("\x03", 1) + "Song One!";
    const QByteArray body = frame + QByteArray(256 - frame.size(), '\0');
    return QByteArray("ID3\x04\x00\x00\x00\x00\x02\x00", 10) + body;
}

// MPEG-1 layer I frames, which no encoder here makes: 384 kbit/s at 48 kHz
// in mono, each 384 bytes of 384 samples of silence.
QByteArray LayerOneFrames(int count) {
    QByteArray frame(384, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFF); // MPEG-1, layer I, no CRC
    frame[2] = char(12 << 4 | 1 << 2);
    frame[3] = char(0xC0);
    return frame.repeated(count);
}

} // namespace

class TestBroadcastRepair : public QObject {
    Q_OBJECT

  private slots:
    void aTornStationFileIsCutAndOffered_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("codec"); // empty: layer I frames made here
        QTest::addColumn<int>("frameSamples");
        QTest::addColumn<int>("rate");
        QTest::newRow("MPEG layer II")
            << "mp3" << QStringList{"-c:a", "mp2", "-b:a", "192k", "-f", "mp2"} << 1152 << 44100;
        QTest::newRow("MPEG layer III")
            << "mp3" << QStringList{"-c:a", "libmp3lame",     "-b:a", "128k", "-write_xing",
                                    "0",    "-id3v2_version", "0",    "-f",   "mp3"}
            << 1152 << 44100;
        QTest::newRow("MPEG layer I") << "mp3" << QStringList{} << 384 << 48000;
        QTest::newRow("AAC") << "aac" << QStringList{"-c:a", "aac", "-b:a", "96k", "-f", "adts"}
                             << 1024 << 44100;
    }
    void aTornStationFileIsCutAndOffered() {
        QFETCH(QString, ending);
        QFETCH(QStringList, codec);
        QFETCH(int, frameSamples);
        QFETCH(int, rate);
        QTemporaryDir dir;
        QByteArray frames;
        if (codec.isEmpty()) {
            frames = LayerOneFrames(kSeconds * rate / frameSamples);
        } else {
            const QString made = dir.filePath("made." + ending);
            const QString sine = QStringLiteral("sine=frequency=440:duration=%1").arg(kSeconds);
            QCOMPARE(Ffmpeg(QStringList{"-f", "lavfi", "-i", sine, "-ac", "2"} + codec +
                            QStringList{made}),
                     QString());
            frames = Contents(made);
        }
        QVERIFY(frames.size() > 10000);
        // Killed in the middle of writing a frame: the next one's start.
        const QByteArray whole = Id3Tag() + frames;
        const QString path = QDir(dir.filePath("unsaved")).filePath(kName + ending);
        QVERIFY(QDir(dir.path()).mkdir("unsaved"));
        QVERIFY(Write(path, whole + frames.mid(0, 150)));

        UnsavedScratchFiles orphans(dir.filePath("unsaved"));
        const QList<UnsavedRecordings::Recording> found = orphans.Find();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].path, path);
        QCOMPARE(Contents(path), whole);
        // The whole frames, less what an encoder adds at the start and end.
        const qint64 frameMs = qint64(frameSamples) * 1000 / rate;
        QVERIFY2(std::abs(found[0].milliseconds - kSeconds * 1000) <= 2 * frameMs,
                 qPrintable(QString::number(found[0].milliseconds)));
        // Found again as it is now.
        const QList<UnsavedRecordings::Recording> again = orphans.Find();
        QCOMPARE(again.size(), 1);
        QCOMPARE(again[0].milliseconds, found[0].milliseconds);
        QCOMPARE(Contents(path), whole);
        // And it plays to its end without a fault.
        QCOMPARE(Ffmpeg({"-i", path, "-f", "null", "-"}), QString());
    }
};

QTEST_GUILESS_MAIN(TestBroadcastRepair)
#include "tst_broadcastrepair.moc"
