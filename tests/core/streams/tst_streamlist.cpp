// The stream list file and playlist reading.
#include "core/streams/playlist.h"
#include "core/streams/streamaddress.h"
#include "core/streams/streamlist.h"

#include "core/settings/settingsrecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Covers the one-quoted-address-per-line list file, playlist reading, address cleaning and the
// text shown for titles and addresses.
class TestStreamList : public QObject {
    Q_OBJECT

  private slots:
    // Each row is the exact bytes of a list file and the entries read back from it.
    void readsEachLineWithoutQuotes_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("zero bytes") << QByteArray() << QStringList();
        QTest::newRow("two addresses")
            << QByteArray("\"http://a.example/1\"\r\n\"http://b.example/2\"\r\n")
            << QStringList{"http://a.example/1", "http://b.example/2"};
        // Empty quotes and an empty line both give an empty entry; neither is dropped.
        QTest::newRow("empty entries")
            << QByteArray("\"\"\r\n\r\n\"x\"\r\n") << QStringList{"", "", "x"};
        QTest::newRow("commas and blanks") << QByteArray("\"http://a.example/x, y z\"\r\n")
                                           << QStringList{"http://a.example/x, y z"};
        // Every quote is removed, inner ones too, not just the outer pair.
        QTest::newRow("quotes inside are removed")
            << QByteArray("\"say \"hi\" now\"\r\n") << QStringList{"say hi now"};
        // CR alone ends a line, so "a" and "b" are two entries.
        QTest::newRow("a lone CR ends a line")
            << QByteArray("\"a\"\r\"b\"\r\n") << QStringList{"a", "b"};
        // LF alone does not end a line, so it is kept inside one entry.
        QTest::newRow("a lone LF does not")
            << QByteArray("\"a\"\n\"b\"\r\n") << QStringList{"a\nb"};
        QTest::newRow("last line without CR LF")
            << QByteArray("\"a\"\r\n\"b\"") << QStringList{"a", "b"};
        QTest::newRow("duplicates kept")
            << QByteArray("\"a\"\r\n\"a\"\r\n") << QStringList{"a", "a"};
    }

    void readsEachLineWithoutQuotes() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        QTemporaryDir dir;
        // The name only makes the test folder look like a real list; the reader takes any path.
        QFile out(dir.filePath("tandixURL.tdx"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();
        QCOMPARE(ReadStreamList(out.fileName()), entries);
    }

    void writesOneQuotedLineAnEntry() {
        QTemporaryDir dir;
        const QString path = dir.filePath("tandixURL.tdx");
        // A file that does not exist reads as an empty list.
        QCOMPARE(ReadStreamList(path), QStringList());
        // Each entry is appended as one quoted line ending in CR LF, comma and all; an empty entry
        // becomes a pair of quotes.
        QVERIFY(AppendStreamEntry(path, "http://a.example/x, y"));
        QVERIFY(AppendStreamEntry(path, ""));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("\"http://a.example/x, y\"\r\n\"\"\r\n"));
        // Writing replaces the whole file, and an empty list leaves it at zero bytes.
        QVERIFY(WriteStreamList(path, {"b"}));
        QCOMPARE(ReadStreamList(path), QStringList{"b"});
        QVERIFY(WriteStreamList(path, {}));
        QCOMPARE(QFileInfo(path).size(), 0);
        // Appending fails, and does not create folders, when the folder is missing.
        QVERIFY(!AppendStreamEntry(dir.filePath("no/such/folder.tdx"), "a"));
    }

    // A FIFO or a device in the list's place gives nothing and returns at
    // once: were the read to wait, the test would hang until the runner's
    // timeout. A list past the size limit gives the lines of its first part.
    void unusualListFilesAreReadSafely_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("entries");
        // 16 bytes a line, so the limit falls between two lines.
        const QString address = "http://a.b/c";
        QTest::newRow("FIFO") << "fifo" << QStringList();
        QTest::newRow("link to /dev/zero") << "link to /dev/zero" << QStringList();
        QTest::newRow("folder") << "folder" << QStringList();
        // Exactly as many lines as fit within the limit; the rest of the file is not read.
        QTest::newRow("2 MiB") << "oversized" << QStringList(kSettingsFileSizeLimit / 16, address);
    }

    void unusualListFilesAreReadSafely() {
        QFETCH(QString, kind);
        QFETCH(QStringList, entries);
        QTemporaryDir dir;
        const QString path = dir.filePath("tandixURL.tdx");
        if (kind == "fifo") {
            // A FIFO with no writer, which a blocking read would wait on forever.
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "link to /dev/zero") {
            // /dev/zero never ends, so only a reader that refuses devices or stops at the limit
            // returns.
            QVERIFY(QFile::link("/dev/zero", path));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray line("\"http://a.b/c\"\r\n");
            QCOMPARE(line.size(), 16);
            // Writes twice the limit, all whole lines.
            QCOMPARE(file.write(line.repeated(2 * kSettingsFileSizeLimit / 16)),
                     2 * kSettingsFileSizeLimit);
        }
        QCOMPARE(ReadStreamList(path), entries);
    }

    // Whether appending succeeds for each kind of thing at the list's path.
    void appendingGoesOnlyToARegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("appended");
        QTest::newRow("missing file") << "missing" << true;
        QTest::newRow("link to a file") << "link to file" << true;
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("folder") << "folder" << false;
    }

    void appendingGoesOnlyToARegularFile() {
        QFETCH(QString, kind);
        QFETCH(bool, appended);
        QTemporaryDir dir;
        const QString path = dir.filePath("tandixURL.tdx");
        if (kind == "fifo") {
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == "link to file") {
            // Through a link, the entry lands in the file the link points to, after its existing
            // "a".
            QVERIFY(WriteStreamList(dir.filePath("real.tdx"), {"a"}));
            QVERIFY(QFile::link(dir.filePath("real.tdx"), path));
        }
        QCOMPARE(AppendStreamEntry(path, "b"), appended);
        if (appended)
            QCOMPARE(ReadStreamList(path).last(), QString("b"));
        if (kind == "link to file")
            QCOMPARE(ReadStreamList(dir.filePath("real.tdx")), (QStringList{"a", "b"}));
    }

    // Playlist body, its own address, and the first entry resolved against that address.
    void playlistsGiveTheirFirstEntry_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<QString>("entry");
        // In PLS, File1 is the first entry, and NumberOfEntries does not count as one.
        QTest::newRow("pls") << QByteArray(
                                    "[playlist]\nNumberOfEntries=2\nFile1=http://r.example:8000/a\n"
                                    "File2=http://r.example:8000/b\n")
                             << "http://r.example/x.pls"
                             << "http://r.example:8000/a";
        // Comment lines and CR LF endings are skipped; the second address is ignored.
        QTest::newRow("m3u with comments")
            << QByteArray(
                   "#EXTM3U\r\n#EXTINF:-1,Radio\r\nhttp://r.example/live.mp3\r\nhttp://other/\r\n")
            << "http://r.example/list.m3u"
            << "http://r.example/live.mp3";
        // A relative entry resolves against the list's folder, radio/.
        QTest::newRow("relative entry")
            << QByteArray("live.mp3\n") << "http://r.example/radio/list.m3u"
            << "http://r.example/radio/live.mp3";
        // The same holds for a local list, giving a plain path back.
        QTest::newRow("local relative entry") << QByteArray("tone.wav\n") << "/music/list.m3u"
                                              << "/music/tone.wav";
        // No entry at all gives an empty string.
        QTest::newRow("empty") << QByteArray("#EXTM3U\n\n") << "http://r.example/list.m3u"
                               << "";
    }

    void playlistsGiveTheirFirstEntry() {
        QFETCH(QByteArray, content);
        QFETCH(QString, playlist);
        QFETCH(QString, entry);
        // A leading slash marks a local path, which must become a file: URL for relative entries
        // to resolve against it.
        const QUrl base = playlist.startsWith('/') ? QUrl::fromLocalFile(playlist) : QUrl(playlist);
        QCOMPARE(FirstPlaylistEntry(content, base), entry);
    }

    void playlistAddressesAreRecognised() {
        // The ending is found in the path: it may follow another ending, be upper case, or come
        // before a query.
        QVERIFY(IsPlaylistAddress("http://127.0.0.1:8000/live.mp3.m3u"));
        QVERIFY(IsPlaylistAddress("http://r.example/listen.PLS?id=3"));
        QVERIFY(IsPlaylistAddress("/home/user/radio.m3u"));
        // .m3u8 is not taken as a playlist address, so such lists go to the player first.
        QVERIFY(!IsPlaylistAddress("http://r.example/live.m3u8"));
        QVERIFY(!IsPlaylistAddress("http://r.example/live.mp3"));
        // A segment list is told by its tags, not by its ending.
        QVERIFY(IsHlsPlaylist("#EXTM3U\n#EXT-X-TARGETDURATION:6\nseg1.ts\n"));
        QVERIFY(!IsHlsPlaylist("#EXTM3U\nhttp://r.example/live.mp3\n"));
    }

    // What a user types, and what the address becomes.
    void addressesAreCleaned_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("clean");
        QTest::newRow("as it is") << "http://a.example/live"
                                  << "http://a.example/live";
        QTest::newRow("blanks around") << " \thttps://a.example/x  "
                                       << "https://a.example/x";
        QTest::newRow("host only") << "radio.example/live.mp3"
                                   << "http://radio.example/live.mp3";
        QTest::newRow("host and port") << "localhost:8000/live"
                                       << "http://localhost:8000/live";
        QTest::newRow("other scheme") << "mms://a.example/x"
                                      << "mms://a.example/x";
        // An absolute path stays a path even when no such file exists.
        QTest::newRow("absolute path") << "/no/such/file.mp3"
                                       << "/no/such/file.mp3";
        // Blanks alone clean to an empty address.
        QTest::newRow("blank") << "   "
                               << "";
    }

    void addressesAreCleaned() {
        QFETCH(QString, typed);
        QFETCH(QString, clean);
        QCOMPARE(CleanStreamAddress(typed), clean);
    }

    void anExistingRelativePathStaysAPath() {
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        // CleanStreamAddress looks up relative names against the working folder, so the test moves
        // into its temporary folder.
        QVERIFY(QDir::setCurrent(dir.path()));
        QFile file("song.mp3");
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QString clean = CleanStreamAddress(" song.mp3 ");
        // Restored before the compare, since a failing QCOMPARE returns at once and would leave
        // the working folder changed.
        QDir::setCurrent(before);
        QCOMPARE(clean, QString("song.mp3"));
    }

    // Titles show as plain text, cut to a tooltip's length.
    void titlesArePlainAndShort() {
        // Markup and ampersands come out escaped, so the title shows as typed.
        const QString bold = TitleForTip("<b>x</b> & Artist <feat. Y>");
        QVERIFY2(bold.contains("&lt;b&gt;x&lt;/b&gt; &amp; Artist &lt;feat. Y&gt;"),
                 qPrintable(bold));
        // With a limit of 120, 119 characters and an ellipsis remain; 120 in a row would mean no
        // cut.
        const QString longTitle = TitleForTip(QString(3000, 'a'), 120);
        QVERIFY(longTitle.contains(QString(119, 'a') + QChar(0x2026)));
        QVERIFY(!longTitle.contains(QString(120, 'a')));
    }

    // One line of a window or a message: control characters visible, both
    // ends kept.
    void textIsElidedForDisplay_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short") << "http://a.example/x" << 40 << "http://a.example/x";
        QTest::newRow("exactly the limit") << "abcdef" << 6 << "abcdef";
        // Limit 7: three characters from each end and one ellipsis between them make 7.
        QTest::newRow("middle cut") << "abcdefghij" << 7 << QString("abc") + QChar(0x2026) + "hij";
        // Control characters become their Unicode control pictures: BEL, LF and DEL each shown as
        // one visible sign.
        QTest::newRow("controls shown as pictures")
            << QString("a\x07"
                       "b\nc\x7f")
            << 40 << QString("a") + QChar(0x2407) + "b" + QChar(0x240a) + "c" + QChar(0x2421);
        // Runs of blanks shrink to one.
        QTest::newRow("blanks run together") << "a    b" << 40 << "a b";
        QTest::newRow("32000 characters") << "http://" + QString(32000, 'x') + "/end" << 21
                                          << QString("http://xxx") + QChar(0x2026) + "xxxxxx/end";
    }

    void textIsElidedForDisplay() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, shown);
        QCOMPARE(ElidedForDisplay(text, limit), shown);
        // The result never exceeds the limit.
        QVERIFY(ElidedForDisplay(text, limit).size() <= limit);
    }

    void pastedControlCharactersAreLeftOut() {
        // Tab, CR, LF and escape are removed wherever they stand.
        QCOMPARE(WithoutControlCharacters(QString("\thttp://a.example/x\r\n\x1b")),
                 QString("http://a.example/x"));
        // Letters outside ASCII and ordinary spaces are kept.
        QCOMPARE(WithoutControlCharacters("http://a.example/ä ö"), QString("http://a.example/ä ö"));
    }
};

QTEST_GUILESS_MAIN(TestStreamList)
#include "tst_streamlist.moc"
