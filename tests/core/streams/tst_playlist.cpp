// Playlists as radio stations publish them: which format a playlist is, and
// its entries in order, resolved against the playlist's own address.
#include "core/streams/playlist.h"

#include <QStringEncoder>
#include <QTest>

// Lets QTest columns and QFETCH carry the format enum.
Q_DECLARE_METATYPE(PlaylistFormat)

namespace {

// The UTF-8 byte order mark, put before some playlists to show it is skipped.
const QByteArray kBom("\xEF\xBB\xBF");

// Paths beginning with '/' go through QUrl::fromLocalFile, so characters such as '#', '?' and
// spaces stay part of the path instead of starting a fragment or query; anything else is parsed as
// a URL.
QUrl Base(const QString& playlist) {
    return playlist.startsWith('/') ? QUrl::fromLocalFile(playlist) : QUrl(playlist);
}

} // namespace

class TestPlaylist : public QObject {
    Q_OBJECT

  private slots:
    // Each row gives the playlist's bytes, its own address and the entries expected, absolute and
    // in order.
    void entriesComeInOrderResolvedAgainstThePlaylist_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<QStringList>("entries");

        QTest::newRow("pls, every mirror")
            << QByteArray("[playlist]\nNumberOfEntries=3\nFile1=http://a.example/1\n"
                          "Title1=One\nFile2=http://b.example/2\nFile3=http://c.example/3\n")
            << "http://r.example/x.pls"
            << QStringList{"http://a.example/1", "http://b.example/2", "http://c.example/3"};
        // Entries are ordered by their number, not by text or by position: File10 comes after
        // File2, and File1 comes first though written last.
        QTest::newRow("pls, numbered out of order")
            << QByteArray("[playlist]\nFile2=http://b.example/2\nFile10=http://c.example/10\n"
                          "File1=http://a.example/1\n")
            << "http://r.example/x.pls"
            << QStringList{"http://a.example/1", "http://b.example/2", "http://c.example/10"};
        // Section and keys match in any case, spaces around '=' and after the value are trimmed,
        // and CRLF line ends are accepted.
        QTest::newRow("pls, BOM, CRLF, blanks and lower-case keys")
            << kBom + "[Playlist]\r\nfile1 = http://a.example/1 \r\nFILE2=http://b.example/2\r\n"
            << "http://r.example/x.pls" << QStringList{"http://a.example/1", "http://b.example/2"};
        QTest::newRow("pls, relative and server-absolute entries")
            << QByteArray("[playlist]\nFile1=stream.mp3\nFile2=/live\nFile3=//cdn.example/x\n")
            << "https://r.example:8443/radio/listen.pls?id=3"
            << QStringList{"https://r.example:8443/radio/stream.mp3", "https://r.example:8443/live",
                           "https://cdn.example/x"};
        // Blank lines and every line beginning with '#' are skipped, so #EXTINF titles never
        // become entries.
        QTest::newRow("m3u, comments and titles skipped")
            << QByteArray("#EXTM3U\n#EXTINF:-1,Radio\nhttp://a.example/1\n\n# note\n"
                          "#EXTINF:-1,Other\nhttp://b.example/2\n")
            << "http://r.example/list.m3u"
            << QStringList{"http://a.example/1", "http://b.example/2"};
        QTest::newRow("m3u, BOM and CRLF")
            << kBom + "#EXTM3U\r\n#EXTINF:-1,Radio\r\nhttp://a.example/1\r\nhttp://b.example/2"
            << "http://r.example/list.m3u"
            << QStringList{"http://a.example/1", "http://b.example/2"};
        // A lone CR also ends a line, and the trailing CR adds no empty entry.
        QTest::newRow("m3u, lone CR line endings")
            << QByteArray("http://a.example/1\rhttp://b.example/2\r") << "http://r.example/list.m3u"
            << QStringList{"http://a.example/1", "http://b.example/2"};
        // "../other/live.aac" climbs out of /radio/, giving /other/live.aac.
        QTest::newRow("m3u, relative and server-absolute entries")
            << QByteArray("live.mp3\n../other/live.aac\n/stream\n")
            << "http://r.example/radio/list.m3u"
            << QStringList{"http://r.example/radio/live.mp3", "http://r.example/other/live.aac",
                           "http://r.example/stream"};
        QTest::newRow("local m3u, relative, absolute and odd file names")
            << QByteArray("tone.wav\nsub/a b.mp3\nsong #1?.mp3\n/music/abs.ogg\n"
                          "file:///music/uri.ogg\n")
            << "/home/user/music/list.m3u"
            << QStringList{"/home/user/music/tone.wav", "/home/user/music/sub/a b.mp3",
                           "/home/user/music/song #1?.mp3", "/music/abs.ogg",
                           "file:///music/uri.ogg"};
        // Only locations inside a track count, so the playlist-level location is left out; a track
        // may give several, each is trimmed, and "two.ogg" resolves against the list's folder.
        QTest::newRow("xspf, every track's locations")
            << QByteArray(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n"
                   "  <title>Radio</title><location>http://r.example/not-a-track</location>\n"
                   "  <trackList>\n"
                   "    <track><title>One</title><location> http://a.example/1 </location>"
                   "<location>http://b.example/1</location></track>\n"
                   "    <track><location>two.ogg</location></track>\n"
                   "  </trackList>\n</playlist>\n")
            << "http://r.example/radio/list.xspf"
            << QStringList{"http://a.example/1", "http://b.example/1",
                           "http://r.example/radio/two.ogg"};
        // XML entities in a location are decoded, so "&amp;" becomes '&'.
        QTest::newRow("xspf, escaped address")
            << QByteArray("<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList>"
                          "<track><location>http://a.example/x?a=1&amp;b=2</location></track>"
                          "</trackList></playlist>")
            << "http://r.example/list.xspf" << QStringList{"http://a.example/x?a=1&b=2"};
        // Tag and attribute names match in any case, markup inside comments is ignored, attribute
        // values may be double-quoted, single-quoted or bare with spaces around '=', and an
        // EntryRef's href is taken as an entry and resolved.
        QTest::newRow("asx, loose markup")
            << QByteArray(
                   "<ASX version=\"3.0\">\r\n<!-- <ref href=\"http://old.example/\"/> -->\r\n"
                   "<Entry><Title>Radio</Title>\r\n<Ref href = \"mms://a.example/1\" />\r\n"
                   "<REF HREF='http://a.example/x?a=1&amp;b=2'/>\r\n</Entry>\r\n"
                   "<entry><ref href=http://c.example/3 /></entry>\r\n"
                   "<EntryRef href=\"more.asx\"/>\r\n</ASX>\r\n")
            << "http://r.example/radio/listen.asx"
            << QStringList{"mms://a.example/1", "http://a.example/x?a=1&b=2", "http://c.example/3",
                           "http://r.example/radio/more.asx"};
        // WriteBom makes the encoder put a UTF-16LE byte order mark before the text, so the reader
        // must detect the encoding from it.
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        QTest::newRow("asx in UTF-16 with BOM")
            << QByteArray(utf16.encode(
                   u"<asx version=\"3.0\"><entry><ref href=\"http://a.example/1\"/></entry></asx>"))
            << "http://r.example/listen.asx" << QStringList{"http://a.example/1"};
        // An empty File1 value gives no entry, so the list is empty and FirstPlaylistEntry must
        // return an empty string.
        QTest::newRow("pls without entries")
            << QByteArray("[playlist]\nNumberOfEntries=0\nFile1=\n") << "http://r.example/x.pls"
            << QStringList();
    }

    // Every row is checked both through PlaylistEntries with a known format and through
    // FirstPlaylistEntry, which must find the format by itself.
    void entriesComeInOrderResolvedAgainstThePlaylist() {
        QFETCH(QByteArray, content);
        QFETCH(QString, playlist);
        QFETCH(QStringList, entries);
        // A bare list of relative entries is a playlist by its address alone.
        PlaylistFormat format = RecognisePlaylist(content);
        // The address decides only when the content is not recognised; the m3u rows of bare
        // relative names rely on this.
        if (format == PlaylistFormat::None)
            format = PlaylistFormatOfAddress(playlist);
        // Every row must end with some format, or the entry checks would not mean anything.
        QVERIFY(format != PlaylistFormat::None);
        QCOMPARE(PlaylistEntries(content, Base(playlist), format), entries);
        // QStringList::value(0) returns an empty string on an empty list, which is what the row
        // without entries expects.
        QCOMPARE(FirstPlaylistEntry(content, Base(playlist)), entries.value(0));
    }

    // Rows pair the first bytes and Content-Type with the format expected; recognisable content
    // decides before the type does.
    void playlistsAreRecognisedByContentThenByType_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<PlaylistFormat>("format");

        const QByteArray pls("[playlist]\nFile1=http://a.example/1\n");
        const QByteArray plainM3u("#EXTM3U\n#EXTINF:-1,Radio\nhttp://a.example/1\n");
        const QByteArray hls("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:6\n"
                             "#EXTINF:6.0,\nseg1.ts\n");
        const QByteArray hlsMaster("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=128000\nlow/index.m3u8\n");
        const QByteArray xspf("<?xml version=\"1.0\"?>\n<!-- made by hand -->\n"
                              "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"/>");
        const QByteArray asx("  <Asx Version=\"3.0\"><Entry><Ref href=\"http://a.example/1\"/>"
                             "</Entry></Asx>");
        // The [playlist] header is enough, whatever the server's type says.
        QTest::newRow("pls, served as anything")
            << pls << QByteArray("text/plain") << PlaylistFormat::Pls;
        QTest::newRow("pls behind a BOM") << kBom + pls << QByteArray() << PlaylistFormat::Pls;
        QTest::newRow("plain m3u8 list")
            << plainM3u << QByteArray("application/vnd.apple.mpegurl") << PlaylistFormat::M3u;
        // HLS tags after #EXTM3U make the list Hls, even though the plain list above has the same
        // type.
        QTest::newRow("HLS media list")
            << hls << QByteArray("application/vnd.apple.mpegurl") << PlaylistFormat::Hls;
        QTest::newRow("HLS master list") << hlsMaster << QByteArray() << PlaylistFormat::Hls;
        QTest::newRow("xspf after a declaration and a comment")
            << xspf << QByteArray("application/xml") << PlaylistFormat::Xspf;
        QTest::newRow("asx served as video/x-ms-asf")
            << asx << QByteArray("video/x-ms-asf") << PlaylistFormat::Asx;
        // Lines that are absolute addresses make an M3u list with no type at all.
        QTest::newRow("bare addresses, no type")
            << QByteArray("http://a.example/1\r\nhttp://b.example/2\r\n") << QByteArray()
            << PlaylistFormat::M3u;
        // A relative name alone is not recognised by its bytes, so here the type decides, with its
        // parameter and case ignored.
        QTest::newRow("bare relative entry named a playlist by its type")
            << QByteArray("live.mp3\n") << QByteArray("audio/x-mpegurl; charset=utf-8")
            << PlaylistFormat::M3u;
        QTest::newRow("pls by its type alone")
            << QByteArray("File1=http://a.example/1\n") << QByteArray("Audio/X-SCPLS")
            << PlaylistFormat::Pls;
        // With the XSPF type, a root without the XSPF namespace is still taken as Xspf; the XML
        // row below without that type is not.
        QTest::newRow("xspf by its type alone")
            << QByteArray("<playlist><trackList/></playlist>") << QByteArray("application/xspf+xml")
            << PlaylistFormat::Xspf;
        // The type names an ASX list, but these binary bytes are no playlist, so the type alone
        // does not decide.
        QTest::newRow("ASF stream served as video/x-ms-asf")
            << QByteArray("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16)
            << QByteArray("video/x-ms-asf") << PlaylistFormat::None;
        QTest::newRow("MP3 stream") << QByteArray("ID3\x04\x00\x00\x00\x00\x00\x00\xFF\xFB", 12)
                                    << QByteArray("audio/mpeg") << PlaylistFormat::None;
        QTest::newRow("web page")
            << QByteArray("<!DOCTYPE html><html><body><a href=\"http://a.example/\">x</a></body>")
            << QByteArray("text/html") << PlaylistFormat::None;
        QTest::newRow("XML that is no XSPF")
            << QByteArray("<?xml version=\"1.0\"?><playlist><item/></playlist>")
            << QByteArray("application/xml") << PlaylistFormat::None;
        QTest::newRow("text") << QByteArray("Hello, this is not a list.\n")
                              << QByteArray("text/plain") << PlaylistFormat::None;
        QTest::newRow("nothing") << QByteArray() << QByteArray() << PlaylistFormat::None;
    }

    void playlistsAreRecognisedByContentThenByType() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, contentType);
        QFETCH(PlaylistFormat, format);
        QCOMPARE(RecognisePlaylist(content, contentType), format);
    }

    // What the start of an answer says: a stream is given up on as soon as it
    // cannot be a playlist.
    void theStartOfAnAnswerTellsAStreamFromAPlaylist_data() {
        // media is what IsMediaContentType says of the type; mayBePlaylist is what MayBePlaylist
        // says of bytes and type together.
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("media");
        QTest::addColumn<bool>("mayBePlaylist");
        QTest::newRow("MP3 stream")
            << QByteArray("\xFF\xFB\x90\x00", 4) << QByteArray("audio/mpeg") << true << false;
        QTest::newRow("Ogg stream")
            << QByteArray("OggS") << QByteArray("application/ogg") << true << false;
        QTest::newRow("pls, type with parameters")
            << QByteArray("[playlist]\n") << QByteArray("Audio/X-SCPLS; charset=utf-8") << false
            << true;
        QTest::newRow("asx served as video/x-ms-asf")
            << QByteArray("<asx version=\"3.0\">\n") << QByteArray("video/x-ms-asf") << false
            << true;
        // This type is not counted as media, yet the bytes rule out a playlist.
        QTest::newRow("wma type, told by its content")
            << QByteArray("\x30\x26\xB2\x75", 4) << QByteArray("audio/x-ms-wma") << false << false;
        // Only the complete first line is needed to see a pls header.
        QTest::newRow("pls served as text, its first line complete")
            << QByteArray("[playlist]\nFile1=http://a.example/1") << QByteArray("text/plain")
            << false << true;
        // The unfinished last line is not judged; the one complete line, an address, keeps the
        // answer open.
        QTest::newRow("bare address, only complete lines count")
            << QByteArray("http://a.example/1\nnot an addr") << QByteArray() << false << true;
        // 4096 bytes with no line end and no type cannot be a playlist.
        QTest::newRow("untyped noise") << QByteArray(4096, 'x') << QByteArray() << false << false;
    }

    void theStartOfAnAnswerTellsAStreamFromAPlaylist() {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, media);
        QFETCH(bool, mayBePlaylist);
        QCOMPARE(IsMediaContentType(contentType), media);
        QCOMPARE(MayBePlaylist(start, contentType), mayBePlaylist);
    }

    // readFirst is what IsPlaylistAddress says: whether the address alone is reason to fetch it as
    // a playlist.
    void addressesNameTheirFormat_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<PlaylistFormat>("format");
        QTest::addColumn<bool>("readFirst");
        QTest::newRow("pls with a query")
            << "http://r.example/listen.PLS?id=3" << PlaylistFormat::Pls << true;
        // Only the last ending counts, so ".mp3.m3u" is M3u.
        QTest::newRow("Icecast's m3u")
            << "http://127.0.0.1:8000/live.mp3.m3u" << PlaylistFormat::M3u << true;
        // The m3u8 ending names an M3u format, yet the address is not read first, since such a
        // list may be HLS.
        QTest::newRow("m3u8, maybe HLS")
            << "http://r.example/live.m3u8" << PlaylistFormat::M3u << false;
        QTest::newRow("xspf") << "https://r.example/a.xspf" << PlaylistFormat::Xspf << true;
        QTest::newRow("asx") << "http://r.example/a.asx" << PlaylistFormat::Asx << true;
        QTest::newRow("wax") << "http://r.example/a.wax" << PlaylistFormat::Asx << true;
        QTest::newRow("local m3u") << "/home/user/radio.m3u" << PlaylistFormat::M3u << true;
        QTest::newRow("stream") << "http://r.example/live.mp3" << PlaylistFormat::None << false;
        // An ending inside the query does not count; only the path is looked at.
        QTest::newRow("ending only in the query")
            << "http://r.example/listen?format=.pls" << PlaylistFormat::None << false;
        QTest::newRow("no ending") << "http://r.example/listen" << PlaylistFormat::None << false;
    }

    void addressesNameTheirFormat() {
        QFETCH(QString, address);
        QFETCH(PlaylistFormat, format);
        QFETCH(bool, readFirst);
        QCOMPARE(PlaylistFormatOfAddress(address), format);
        QCOMPARE(IsPlaylistAddress(address), readFirst);
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, which needs no display.
QTEST_GUILESS_MAIN(TestPlaylist)
#include "tst_playlist.moc"
