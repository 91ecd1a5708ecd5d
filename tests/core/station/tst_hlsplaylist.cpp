// HLS playlists as stations serve them: which variant carries the sound, the
// segments with their sequence numbers, and what cannot be followed.
#include "core/station/hlsplaylist.h"

#include <QTest>

namespace {

const QUrl kBase("https://radio.example/live/master.m3u8");

} // namespace

class TestHlsPlaylist : public QObject {
    Q_OBJECT

  private slots:
    void theSoundVariantIsChosen_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("chosen");

        // The first variant lists a video codec and a resolution, so it is passed over; among the
        // sound-only ones the highest bandwidth, 128000, wins, whatever the order of its
        // attributes.
        QTest::newRow("sound alone, the highest bandwidth")
            << QByteArray("#EXTM3U\n"
                          "#EXT-X-STREAM-INF:BANDWIDTH=900000,RESOLUTION=640x360,"
                          "CODECS=\"avc1.42e01e,mp4a.40.2\"\nvideo.m3u8\n"
                          "#EXT-X-STREAM-INF:BANDWIDTH=64000,CODECS=\"mp4a.40.5\"\nlow.m3u8\n"
                          "#EXT-X-STREAM-INF:CODECS=\"mp4a.40.2\",BANDWIDTH=128000\nhigh.m3u8\n"
                          "#EXT-X-STREAM-INF:BANDWIDTH=96000,CODECS=\"mp4a.40.2\"\nmid.m3u8\n")
            << "https://radio.example/live/high.m3u8";
        // With no CODECS a RESOLUTION still marks video; the first variant left wins even though
        // b.m3u8 has the higher bandwidth.
        QTest::newRow("codecs unknown: the first not known to carry video")
            << QByteArray("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=900000,RESOLUTION=640x360\n"
                          "video.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=64000\n/other/a.m3u8\n"
                          "#EXT-X-STREAM-INF:BANDWIDTH=128000\nb.m3u8\n")
            << "https://radio.example/other/a.m3u8";
        // When every variant is known to carry video, the first is taken, and its absolute address
        // is kept as it stands.
        QTest::newRow("all video: the first")
            << QByteArray("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1,CODECS=\"hvc1.1,mp4a.40.2\"\n"
                          "http://cdn.example/a.m3u8\n"
                          "#EXT-X-STREAM-INF:BANDWIDTH=2,RESOLUTION=1x1\nb.m3u8\n")
            << "http://cdn.example/a.m3u8";
    }
    void theSoundVariantIsChosen() {
        QFETCH(QByteArray, text);
        QFETCH(QString, chosen);
        const HlsPlaylist playlist = HlsPlaylist::Parse(text, kBase);
        QCOMPARE(playlist.problem, QString());
        QVERIFY(playlist.IsMaster());
        // With no variant chosen, the empty URL prints as an empty string and fails every row.
        QCOMPARE(playlist.AudioVariant().value_or(QUrl()).toString(), chosen);
    }

    void segmentsAndWhatCannotBeFollowed_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("segments"); // "SEQUENCE ADDRESS"
        QTest::addColumn<bool>("ended");
        QTest::addColumn<QString>("problem");

        // The first segment takes the media sequence 41 and each later one counts up; METHOD=NONE
        // and a discontinuity stop nothing, and CRLF line ends are read like LF.
        QTest::newRow("live, numbered from the media sequence, CRLF")
            << QByteArray("#EXTM3U\r\n#EXT-X-TARGETDURATION:6\r\n#EXT-X-MEDIA-SEQUENCE:41\r\n"
                          "#EXT-X-KEY:METHOD=NONE\r\n#EXTINF:6.0,\r\na.ts\r\n"
                          "#EXT-X-DISCONTINUITY\r\n#EXTINF:6.0,\r\nhttp://cdn.example/b.aac\r\n")
            << QStringList{"41 https://radio.example/live/a.ts", "42 http://cdn.example/b.aac"}
            << false << "";
        // Without EXT-X-MEDIA-SEQUENCE numbering starts at 0, and EXT-X-ENDLIST sets ended.
        QTest::newRow("ended") << QByteArray("#EXTM3U\n#EXTINF:2,\na.ts\n#EXT-X-ENDLIST\n")
                               << QStringList{"0 https://radio.example/live/a.ts"} << true << "";
        // A non-HLS text gives no segments and only the problem text.
        QTest::newRow("not HLS") << QByteArray("[playlist]\nFile1=http://a.example/\n")
                                 << QStringList{} << false
                                 << "the station's playlist is not an HLS playlist";
        // An AES-128 key still leaves the segments listed, but the problem is set.
        QTest::newRow("encrypted")
            << QByteArray("#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k,1\"\n#EXTINF:2,\na.ts\n")
            << QStringList{"0 https://radio.example/live/a.ts"} << false
            << "the station's stream is encrypted";
        // The file: segment is left out but still uses up sequence 0, so a.ts keeps its number 1;
        // the problem reports the address.
        QTest::newRow("a segment on this computer")
            << QByteArray("#EXTM3U\n#EXTINF:2,\nfile:///etc/passwd\n#EXTINF:2,\na.ts\n")
            << QStringList{"1 https://radio.example/live/a.ts"} << false
            << "the station's playlist names an address that is not on the web";
    }
    void segmentsAndWhatCannotBeFollowed() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, segments);
        QFETCH(bool, ended);
        QFETCH(QString, problem);
        const HlsPlaylist playlist = HlsPlaylist::Parse(text, kBase);
        QStringList found;
        for (const HlsPlaylist::Segment& segment : playlist.segments)
            found << QString("%1 %2").arg(segment.sequence).arg(segment.address.toString());
        QCOMPARE(found, segments);
        QCOMPARE(playlist.ended, ended);
        QCOMPARE(playlist.problem, problem);
    }
};

QTEST_APPLESS_MAIN(TestHlsPlaylist)
#include "tst_hlsplaylist.moc"
