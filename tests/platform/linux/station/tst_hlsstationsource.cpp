// An HLS station from the loopback radio's files, made by ffmpeg: segments
// joined into one stream of their codec, live playlists followed, and only
// web addresses opened.
#include "platform/linux/station/hlsstationsource.h"
#include "platform/loopbackstation.h"
#include "platform/stationlistener.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each QTRY wait below uses this as its timeout, so a slow ffmpeg or station fails the test
// instead of hanging it.
constexpr int kWait = 30000; // ms; the machine may be busy
// The segment length is given to ffmpeg for both kinds of segment and written as the playlists'
// target duration. It is also the step between packed timestamps and the tolerance on the measured
// length of what was heard.
constexpr int kSegmentSeconds = 2;
// The tone's length in seconds: with 2-second segments ffmpeg writes about five of each kind, and
// the joined stream must measure within kSegmentSeconds of this.
constexpr int kSeconds = 10;

// An unreadable file gives an empty array, so it shows up in a comparison rather than as an error.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as failure, so a true result means the whole content is on disk.
bool Write(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A non-zero exit gives empty output instead of partial output, so callers test for emptiness.
QByteArray Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

// The ID3 tag with the timestamp that packed audio segments start with.
QByteArray TimestampTag(quint64 timestamp) {
    // The owner string of the PRIV frame ends with its NUL, and the eight bytes of the timestamp
    // follow it.
    QByteArray data = QByteArray("com.apple.streaming.transportStreamTimestamp") + '\0';
    // The shifts 56, 48, …, 0 put the bytes most significant first. For example, 180000 (segment
    // 1) gives 00 00 00 00 00 02 BF 20.
    for (int shift = 56; shift >= 0; shift -= 8)
        data += char((timestamp >> shift) & 0xFF);
    // The frame's 4-byte size is three zero bytes plus one byte, with two flag bytes after it. The
    // owner string has 44 characters, so the data is 53 bytes and the frame 63. Each size then
    // fits in one byte below 128, where the plain and 7-bit encodings agree.
    const QByteArray frame =
        "PRIV" + QByteArray::fromHex("000000") + char(data.size()) + QByteArray(2, '\0') + data;
    // Version 4.0, no flags, then the size in 7-bit bytes.
    return "ID3" + QByteArray::fromHex("040000000000") + char(frame.size()) + frame;
}

// Seconds of sound in an ADTS file, by counting its frames of 1024 samples.
double AdtsSeconds(const QByteArray& audio, const QString& scratch) {
    // ffprobe reads a file, so the bytes go to `scratch` first; -1 marks any failure.
    if (!Write(scratch, audio))
        return -1;
    // The first CSV field is taken as the sample rate and the second as the packet count.
    const QList<QByteArray> fields =
        Run("ffprobe", {"-v", "error", "-select_streams", "a", "-count_packets", "-show_entries",
                        "stream=nb_read_packets,sample_rate", "-of", "csv=p=0", scratch})
            .trimmed()
            .split(',');
    // This refuses output of any other shape and a zero rate, which would divide by zero.
    if (fields.size() != 2 || fields[0].toDouble() <= 0)
        return -1;
    // For example, 431 packets at 44100 Hz give 431 × 1024 / 44100 ≈ 10.0 seconds.
    return fields[1].toDouble() * 1024 / fields[0].toDouble();
}

// `firstSequence` is written as the media sequence number of the first listed segment. Each name
// is written as given, relative to the playlist's own address.
QByteArray Playlist(int firstSequence, const QStringList& segments, bool ended) {
    QByteArray text =
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(kSegmentSeconds) +
        "\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(firstSequence) + "\n";
    for (const QString& segment : segments)
        text += "#EXTINF:2.0,\n" + segment.toUtf8() + "\n";
    // Without the end tag the playlist reads as live and may still grow.
    return ended ? text + "#EXT-X-ENDLIST\n" : text;
}

} // namespace

class TestHlsStationSource : public QObject {
    Q_OBJECT

  private:
    // This holds ts/, packed/ and the test playlists for the whole run, and each test's station
    // serves it whole through --files.
    QTemporaryDir folder_;
    QByteArray tsAudio_;          // what ffmpeg takes out of the TS segments
    QList<QByteArray> adtsParts_; // the packed segments' sound, without their tags

    QString Path(const QString& name) const { return folder_.filePath(name); }

  private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        QVERIFY(QDir(folder_.path()).mkpath("ts") && QDir(folder_.path()).mkpath("packed"));
        // Both ffmpeg runs share these arguments, so TS and packed segments carry the same tone
        // for the same time.
        const QStringList sine{"-v",   "error",
                               "-f",   "lavfi",
                               "-i",   QString("sine=frequency=440:duration=%1").arg(kSeconds),
                               "-c:a", "aac",
                               "-b:a", "64k"};
        const QString segmentTime = QString::number(kSegmentSeconds);
        // A list size of 0 with the VOD type keeps every segment in ts/index.m3u8 and ends the
        // list.
        QCOMPARE(QProcess::execute("ffmpeg",
                                   sine + QStringList{"-f", "hls", "-hls_time", segmentTime,
                                                      "-hls_list_size", "0", "-hls_playlist_type",
                                                      "vod", "-hls_segment_type", "mpegts",
                                                      "-hls_segment_filename", Path("ts/seg%d.ts"),
                                                      Path("ts/index.m3u8")}),
                 0);
        // Segments are numbered from 0 and the loop stops at the first missing number. Each
        // segment's AAC is copied out as ADTS without re-encoding and appended in order, giving
        // the exact bytes the TS rows must hear.
        for (int i = 0; QFile::exists(Path(QString("ts/seg%1.ts").arg(i))); ++i)
            tsAudio_ += Run("ffmpeg", {"-v", "error", "-i", Path(QString("ts/seg%1.ts").arg(i)),
                                       "-c", "copy", "-f", "adts", "-"});
        QVERIFY(!tsAudio_.isEmpty());

        // Packed audio: ADTS segments, each behind its timestamp tag.
        QCOMPARE(QProcess::execute("ffmpeg", sine + QStringList{"-f", "segment", "-segment_time",
                                                                segmentTime, "-segment_format",
                                                                "adts", Path("packed/seg%d.aac")}),
                 0);
        QStringList packed;
        for (int i = 0; QFile::exists(Path(QString("packed/seg%1.aac").arg(i))); ++i) {
            const QString name = QString("packed/seg%1.aac").arg(i);
            // The untagged sound is kept before the file is rewritten with its tag in front,
            // because the source must strip the tag.
            adtsParts_ << Read(Path(name));
            // The timestamps are on the 90 kHz clock: segment i starts at 90000 × 2 × i, so
            // segment 2 starts at 360000.
            QVERIFY(Write(Path(name),
                          TimestampTag(90000ull * kSegmentSeconds * i) + adtsParts_.back()));
            packed << QString("seg%1.aac").arg(i);
        }
        // The live test needs windows 0–2, 2–3 and 3–last, so it needs at least four segments.
        QVERIFY(adtsParts_.size() >= 4);
        QVERIFY(Write(Path("packed/index.m3u8"), Playlist(0, packed, true)));

        // The first variant has a video codec, and low/ is never written. Only ts/index.m3u8 can
        // give tsAudio_, the bytes this row expects.
        QVERIFY(Write(Path("master.m3u8"),
                      "#EXTM3U\n"
                      "#EXT-X-STREAM-INF:BANDWIDTH=900000,RESOLUTION=1280x720,"
                      "CODECS=\"avc1.4d401f,mp4a.40.2\"\nvideo/index.m3u8\n"
                      "#EXT-X-STREAM-INF:BANDWIDTH=32000,CODECS=\"mp4a.40.2\"\nlow/index.m3u8\n"
                      "#EXT-X-STREAM-INF:BANDWIDTH=64000,CODECS=\"mp4a.40.2\"\nts/index.m3u8\n"));
        QVERIFY(Write(Path("local.m3u8"), Playlist(0, {"file://" + Path("ts/seg0.ts")}, true)));
        // The key file is never written; the failure must come from the key tag alone.
        QVERIFY(Write(Path("encrypted.m3u8"),
                      "#EXTM3U\n#EXT-X-TARGETDURATION:2\n"
                      "#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\"\n#EXTINF:2.0,\nts/seg0.ts\n"));
        QVERIFY(Write(Path("fragmented.m3u8"),
                      "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MAP:URI=\"init.mp4\"\n"
                      "#EXTINF:2.0,\nts/seg0.ts\n"));
    }

    void segmentsJoinIntoOneStream_data() {
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<bool>("packed");
        QTest::newRow("MPEG-TS segments") << "ts/index.m3u8" << false;
        QTest::newRow("packed ADTS segments behind timestamp tags") << "packed/index.m3u8" << true;
        QTest::newRow("a master playlist: its best sound-only variant") << "master.m3u8" << false;
    }
    void segmentsJoinIntoOneStream() {
        QFETCH(QString, playlist);
        QFETCH(bool, packed);
        const LoopbackStation station({"--files", folder_.path()});
        // A port of 0 means the station did not start, and its failure text explains why.
        QVERIFY2(station.Port() > 0, qPrintable(station.Failure()));
        HlsStationSource source;
        const StationListener heard(source);
        source.Open(QUrl(station.Address("/" + playlist)));
        // The wait also ends on failure, so a failing source is reported at once instead of after
        // kWait.
        QTRY_VERIFY_WITH_TIMEOUT(heard.ended || !heard.failure.isEmpty(), kWait);

        // Failure is compared first, so its text appears in the test log before any byte mismatch.
        QCOMPARE(heard.failure, QString());
        QCOMPARE(heard.contentType, QByteArray("audio/aac"));
        QCOMPARE(heard.bytesBeforeAnswer, 0);
        // The packed row must hear the segments without their timestamp tags.
        QCOMPARE(heard.received, packed ? adtsParts_.join() : tsAudio_);
        const double seconds = AdtsSeconds(heard.received, Path("received.aac"));
        QVERIFY2(std::abs(seconds - kSeconds) <= kSegmentSeconds,
                 qPrintable(QString::number(seconds)));
    }

    // The live playlist slides on as the station adds segments; the source
    // takes each new one once, the one both playlists name included.
    void aLivePlaylistIsFollowedSegmentBySegment() {
        // A folder of its own lets live.m3u8 be rewritten without touching the playlists the other
        // tests serve.
        QTemporaryDir live;
        for (int i = 0; i < adtsParts_.size(); ++i)
            QVERIFY(QFile::copy(Path(QString("packed/seg%1.aac").arg(i)),
                                live.filePath(QString("seg%1.aac").arg(i))));
        const auto window = [&](int first, int last, bool ended) {
            QStringList names;
            for (int i = first; i <= last; ++i)
                names << QString("seg%1.aac").arg(i);
            return Write(live.filePath("live.m3u8"), Playlist(first, names, ended));
        };
        // This gives the untagged sound of segments 0 to `last` in order: exactly what the source
        // should have passed on.
        const auto sound = [&](int last) {
            QByteArray joined;
            for (int i = 0; i <= last; ++i)
                joined += adtsParts_[i];
            return joined;
        };
        const int last = int(adtsParts_.size()) - 1;
        // The first window is live, without an end tag, so the source must keep polling.
        QVERIFY(window(0, 2, false));
        const LoopbackStation station({"--files", live.path()});
        QVERIFY2(station.Port() > 0, qPrintable(station.Failure()));
        HlsStationSource source;
        const StationListener heard(source);
        source.Open(QUrl(station.Address("/live.m3u8")));

        QTRY_VERIFY_WITH_TIMEOUT(heard.received == sound(2) || !heard.failure.isEmpty(), kWait);
        // Segment 2 appears in both windows. Were it taken twice, `received` would never equal
        // sound(3) and the wait would time out.
        QVERIFY(window(2, 3, false));
        QTRY_VERIFY_WITH_TIMEOUT(heard.received == sound(3) || !heard.failure.isEmpty(), kWait);
        // The last window ends the list, so the source should finish on its own after the final
        // segment.
        QVERIFY(window(3, last, true));
        QTRY_VERIFY_WITH_TIMEOUT(heard.ended || !heard.failure.isEmpty(), kWait);
        QCOMPARE(heard.failure, QString());
        QCOMPARE(heard.received, sound(last));
    }

    void whatCannotBeRecordedFailsInPlainWords_data() {
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<QString>("failure");
        QTest::newRow("a segment on this computer")
            << "local.m3u8"
            << "the station's playlist names an address that is not on the web";
        QTest::newRow("encrypted") << "encrypted.m3u8"
                                   << "the station's stream is encrypted";
        QTest::newRow("fragmented MP4")
            << "fragmented.m3u8"
            << "the station's stream comes in fragmented MP4, which cannot be recorded as it is";
        QTest::newRow("no such playlist")
            << "missing.m3u8"
            << "could not fetch the station's playlist: the server answered 404 Not Found";
    }
    void whatCannotBeRecordedFailsInPlainWords() {
        QFETCH(QString, playlist);
        QFETCH(QString, failure);
        const LoopbackStation station({"--files", folder_.path()});
        QVERIFY2(station.Port() > 0, qPrintable(station.Failure()));
        HlsStationSource source;
        const StationListener heard(source);
        source.Open(QUrl(station.Address("/" + playlist)));
        // Ending without a failure also stops the wait; the comparison below then fails instead of
        // a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!heard.failure.isEmpty() || heard.ended, kWait);
        QCOMPARE(heard.failure, failure);
        // A refused playlist must not pass on any bytes before failing.
        QCOMPARE(heard.received, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestHlsStationSource)
#include "tst_hlsstationsource.moc"
