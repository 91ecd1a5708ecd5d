// From an address to what plays: playlists read through a web server in
// memory, and a player that answers each address the way a real one does.
#include "core/streams/playlistresolver.h"
#include "doubles/fakepagefetcher.h"
#include "doubles/scriptedplayer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Generous: every answer comes on a later turn of the event loop.
constexpr int kOutcomeWaitMs = 5000;

QString R(const QString& path) {
    return QStringLiteral("http://radio.example") + path;
}

using Reply = ScriptedPlayer::Reply;
// Plays, Fails and Answers are taken as function pointers so that each entry of the reply table
// below reads as a short call that builds a Reply.
const auto Plays = &ScriptedPlayer::Plays;
const auto Fails = &ScriptedPlayer::Fails;
const auto Answers = &ScriptedPlayer::Answers;

} // namespace

// One temporary folder, one in-memory server and one reply table are filled once in initTestCase
// and shared by every row. Each test builds its own resolver and player over them, so no search
// carries over from one test to the next.
class TestPlaylistResolver : public QObject {
    Q_OBJECT

  private:
    // Holds the local sounds and playlists; initTestCase checks it is valid before writing into
    // it.
    QTemporaryDir dir_;
    // Serves, redirects or stays silent per address; its fetched list is cleared before each row
    // of the main test, so each row sees only its own fetches.
    FakePageFetcher web_;
    // Keyed by the exact string the player is handed: web entries by their full address, local
    // files by their plain path from dir_, not by a file: URL.
    QHash<QString, Reply> replies_;

    // A short write counts as failure, so the QVERIFY in initTestCase stops the run instead of
    // letting a row fail later on a truncated file.
    bool WriteFile(const QString& name, const QByteArray& content) {
        QFile file(dir_.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Kept as bytes so they can be joined into playlist bodies with +.
        const QByteArray live = R("/live.mp3").toUtf8();
        const QByteArray dead = R("/dead.mp3").toUtf8();
        replies_[R("/live.mp3")] = Plays();
        replies_[R("/dead.mp3")] = Fails(PlayFault::Other, "Connection refused.");
        const QString unknown = QStringLiteral("Could not determine type of stream.");

        // Playlists that play.
        web_.Serve(R("/list.pls"), "audio/x-scpls", "[playlist]\nFile1=" + live + "\n");
        // The EXTINF line carries a title; only the address line after it is an entry.
        web_.Serve(R("/list.m3u"), "audio/x-mpegurl", "#EXTM3U\n#EXTINF:-1,Tone\n" + live + "\n");
        web_.Serve(
            R("/xspf"), "application/xspf+xml",
            "<?xml version=\"1.0\"?>\n<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">"
            "<trackList><track><location>" +
                live + "</location></track></trackList></playlist>\n");
        // /xspf has no playlist ending, so the player is scripted to report the XSPF type; the row
        // below expects it handed to the player first and fetched only after that.
        replies_[R("/xspf")] = Answers("application/xspf+xml");
        web_.Serve(R("/station"), "video/x-ms-asf",
                   "<ASX version=\"3.0\"><Entry><Ref href=\"" + live + "\"/></Entry></ASX>\r\n");
        // The player cannot play /station, and the row expects that failure to lead to a fetch,
        // whose ASX body then gives /live.mp3.
        replies_[R("/station")] = Fails(PlayFault::UnknownContent, unknown);
        web_.Serve(R("/listen"), "text/plain", "[playlist]\r\nFile1=" + live + "\r\n");
        replies_[R("/listen")] = Fails(PlayFault::UnknownContent, unknown);
        web_.Serve(R("/plain.m3u8"), "application/vnd.apple.mpegurl", "#EXTM3U\n" + live + "\n");
        replies_[R("/plain.m3u8")] = Fails(PlayFault::UnknownContent, unknown);
        web_.Serve(R("/nested.pls"), "audio/x-scpls",
                   "[playlist]\nFile1=" + R("/list.m3u").toUtf8());
        // The relative entry in the moved list resolves against the address it was redirected to,
        // so what plays is /new/tone.wav, not /old/tone.wav. The body starts with a UTF-8 byte
        // order mark and ends in CR LF.
        web_.Redirect(R("/old/list.m3u"), "/new/list.m3u");
        web_.Serve(R("/new/list.m3u"), "audio/x-mpegurl", "\xEF\xBB\xBFtone.wav\r\n");
        replies_[R("/new/tone.wav")] = Plays();
        // A leading slash makes the entry resolve against the server root, giving /sounds/tone.wav
        // rather than /lists/sounds/tone.wav.
        web_.Serve(R("/lists/absolute.pls"), "audio/x-scpls",
                   "[playlist]\nFile1=/sounds/tone.wav\n");
        replies_[R("/sounds/tone.wav")] = Plays();
        // The dead mirror comes first, so the resolver must go on to File2; NumberOfEntries after
        // the entries must not stop it.
        web_.Serve(R("/mirrors.pls"), "audio/x-scpls",
                   "[playlist]\nFile1=" + dead + "\nFile2=" + live + "\nNumberOfEntries=2\n");
        // The target duration tag marks this as a segment list; the row expects it handed to the
        // player unread, not read for its segment1.aac entry.
        web_.Serve(R("/hls.m3u"), "audio/x-mpegurl",
                   "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nsegment1.aac\n");
        replies_[R("/hls.m3u")] = Plays();
        // An .m3u ending, but the body is binary and typed audio/mpeg: the row expects one fetch,
        // then the address itself handed to the player.
        web_.Serve(R("/stream.m3u"), "audio/mpeg", QByteArray(100, '\xff'));
        replies_[R("/stream.m3u")] = Plays();
        // No content type at all and 8000 bytes that are no playlist; the row expects the address
        // itself to play after one fetch.
        web_.Serve(R("/untyped.pls"), {}, QByteArray(8000, 'x'));
        replies_[R("/untyped.pls")] = Plays();
        // Local files are keyed by plain path, matching what the player is handed for a local
        // entry.
        replies_[dir_.filePath("a440.wav")] = Plays();
        QVERIFY(WriteFile("a440.wav", "RIFF"));
        // missing.wav is never written, so the row expects the resolver to pass over it and play
        // a440.wav.
        QVERIFY(WriteFile("gaps.m3u", "missing.wav\na440.wav\n"));
        // A local list with byte order mark and CR LF endings; its relative entry resolves against
        // the folder of the list.
        QVERIFY(WriteFile("list.m3u", "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:-1,Tone\r\na440.wav\r\n"));

        // Servers and playlists that fail.
        web_.Serve(R("/hls.m3u8"), "application/vnd.apple.mpegurl",
                   "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nsegment1.aac\n");
        // A segment list the player refuses; the row expects it tried once and its own reason
        // reported.
        replies_[R("/hls.m3u8")] = Fails(PlayFault::UnknownContent, "No HLS here.");
        // Both entries are the same dead address and the last line has no newline; the row expects
        // both tried.
        web_.Serve(R("/dead.pls"), "audio/x-scpls",
                   "[playlist]\nFile1=" + dead + "\nFile2=" + dead);
        web_.Serve(R("/empty.m3u"), "audio/x-mpegurl", "#EXTM3U\n");
        // /b.pls names a.pls relatively while a.pls names /b.pls from the root; both resolve to
        // the same two addresses, so the loop is seen by address and each list is fetched once.
        web_.Serve(R("/a.pls"), "audio/x-scpls", "[playlist]\nFile1=/b.pls\n");
        web_.Serve(R("/b.pls"), "audio/x-scpls", "[playlist]\nFile1=a.pls\n");
        // A redirect to its own address.
        web_.Redirect(R("/loop.pls"), "/loop.pls");
        // The player's text for this fault differs from the expected reason, so the row shows the
        // resolver reporting the fault kind in its own words.
        replies_[R("/loop")] = Fails(PlayFault::RedirectLoop, "Internal data stream error.");
        // The first entry fails for lack of a player; the row expects File2 never tried, since no
        // other entry could play either.
        web_.Serve(R("/noplayer.pls"), "audio/x-scpls",
                   "[playlist]\nFile1=" + R("/first.mp3").toUtf8() + "\nFile2=" + live + "\n");
        replies_[R("/first.mp3")] =
            Fails(PlayFault::NoPlayer, "the GStreamer player (playbin) is not installed");
        // /stops.mp3 is not served, so when the stream stops the fetch the row expects gets the
        // server's not-found answer, which becomes the reason.
        replies_[R("/stops.mp3")] = Fails(PlayFault::StreamStopped, "Internal data stream error.");
        // Local text file with a matching player failure; the row expects the player's reason
        // passed on.
        replies_[dir_.filePath("text.txt")] =
            Fails(PlayFault::UnknownContent, "This appears to be a text file.");
        QVERIFY(WriteFile("text.txt", QByteArray(4096, 'x')));
        // The server never answers this address, for the deadline test below.
        web_.Silence(R("/silent.pls"));
        // Answers with a stream type but, as the deadline tests show, never brings sound.
        replies_[R("/quiet.mp3")] = Answers("audio/mpeg");

        // Playlists served with the type of a stream, as some servers do.
        web_.Serve(R("/typed.pls"), "audio/mpeg", "[playlist]\nFile1=" + live + "\n");
        web_.Serve(R("/typed"), "audio/mpeg", "#EXTM3U\n" + live + "\n");
        replies_[R("/typed")] = Fails(PlayFault::UnknownContent, "This appears to be a text file.");

        // Hostile playlists.
        QByteArray self = "[playlist]\n";
        // Twenty File entries naming the list itself; the row expects one fetch and a loop report.
        for (int i = 1; i <= 20; ++i)
            self += "File" + QByteArray::number(i) + "=" + R("/self.pls").toUtf8() + "\n";
        web_.Serve(R("/self.pls"), "audio/x-scpls", self);
        QByteArray many;
        // Entries d0 to d99999, none served or scripted, so every try fails; the row expects only
        // the first 20 handed to the player.
        for (int i = 0; i < 100000; ++i)
            many +=
                "d" + QByteArray::number(i) + "\n"; // relative: short lines, all within the limit
        web_.Serve(R("/many.m3u"), "audio/x-mpegurl", many);
        // file: URLs of a local sound and a local list, to be named from a web playlist.
        const QByteArray file = QUrl::fromLocalFile(dir_.filePath("a440.wav")).toEncoded();
        const QByteArray localList = QUrl::fromLocalFile(dir_.filePath("list.m3u")).toEncoded();
        // One entry per way of naming something local: the plain file: URL, an upper-case scheme
        // (mid(4) drops the first four characters, "file"), the same URL behind push and split
        // prefixes, a pipe, a port, and the local list. The row expects the whole list refused,
        // naming the local list.
        web_.Serve(R("/local.m3u"), "audio/x-mpegurl",
                   file + "\nFILE" + file.mid(4) + "\npush" + file + "\nsplit" + file +
                       "\nfd://0\nudp://127.0.0.1:5704\n" + localList + "\n");
        // A local entry before a web one: the row expects the local one skipped and /live.mp3
        // played.
        web_.Serve(R("/local-then-live.m3u"), "audio/x-mpegurl", file + "\n" + live + "\n");
        // A segment list whose only segment is local; refused even though segment lists otherwise
        // go to the player unread.
        web_.Serve(R("/local-segments.m3u"), "audio/x-mpegurl",
                   "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + file + "\n");
        // deep1 to deep6 each name the next, and deep7 names the stream. From deep3 that is five
        // lists and plays; from deep1 the sixth list is never fetched.
        for (int i = 1; i <= 6; ++i)
            web_.Serve(R(QStringLiteral("/deep%1.pls").arg(i)), "audio/x-scpls",
                       "[playlist]\nFile1=deep" + QByteArray::number(i + 1) + ".pls\n");
        web_.Serve(R("/deep7.pls"), "audio/x-scpls", "[playlist]\nFile1=" + live + "\n");
        // A dead entry, one that never brings sound, then a live one, for the search-deadline
        // test.
        web_.Serve(R("/mixed.pls"), "audio/x-scpls",
                   "[playlist]\nFile1=" + dead + "\nFile2=" + R("/quiet.mp3").toUtf8() +
                       "\nFile3=" + live + "\n");
        // The first entry never brings sound, so under a short search deadline the live second
        // entry is never reached.
        web_.Serve(R("/quiet.pls"), "audio/x-scpls",
                   "[playlist]\nFile1=" + R("/quiet.mp3").toUtf8() + "\nFile2=" + live + "\n");
    }

    // `outcome` is empty when the address plays, else the reason it fails.
    void eachAddressLeadsToWhatPlays_data() {
        // Address to start, addresses handed to the player in order, addresses fetched in order,
        // then outcome.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("played");
        QTest::addColumn<QStringList>("fetched");
        QTest::addColumn<QString>("outcome");
        const QStringList live{R("/live.mp3")};

        // A plain stream goes straight to the player with no fetch.
        QTest::newRow("a stream") << R("/live.mp3") << live << QStringList{} << "";
        QTest::newRow("PLS, known by its ending")
            << R("/list.pls") << live << QStringList{R("/list.pls")} << "";
        QTest::newRow("M3U, known by its ending")
            << R("/list.m3u") << live << QStringList{R("/list.m3u")} << "";
        // The player hears the type and reports it, so the list is tried as a stream before it is
        // fetched.
        QTest::newRow("XSPF, known by the type the player heard")
            << R("/xspf") << QStringList{R("/xspf"), R("/live.mp3")} << QStringList{R("/xspf")}
            << "";
        QTest::newRow("ASX as video/x-ms-asf, known by its content")
            << R("/station") << QStringList{R("/station"), R("/live.mp3")}
            << QStringList{R("/station")} << "";
        QTest::newRow("PLS served as text/plain, known by its content")
            << R("/listen") << QStringList{R("/listen"), R("/live.mp3")}
            << QStringList{R("/listen")} << "";
        QTest::newRow("plain M3U8 list, read when the player cannot play it")
            << R("/plain.m3u8") << QStringList{R("/plain.m3u8"), R("/live.mp3")}
            << QStringList{R("/plain.m3u8")} << "";
        // The inner list is fetched as well, so fetched holds both playlists in order.
        QTest::newRow("playlist naming a playlist")
            << R("/nested.pls") << live << QStringList{R("/nested.pls"), R("/list.m3u")} << "";
        QTest::newRow("relative entry of a moved M3U")
            << R("/old/list.m3u") << QStringList{R("/new/tone.wav")}
            << QStringList{R("/old/list.m3u")} << "";
        QTest::newRow("server-absolute entry of a PLS")
            << R("/lists/absolute.pls") << QStringList{R("/sounds/tone.wav")}
            << QStringList{R("/lists/absolute.pls")} << "";
        QTest::newRow("local M3U with a relative entry")
            << dir_.filePath("list.m3u") << QStringList{dir_.filePath("a440.wav")} << QStringList{}
            << "";
        QTest::newRow("local M3U whose first file is missing")
            << dir_.filePath("gaps.m3u") << QStringList{dir_.filePath("a440.wav")} << QStringList{}
            << "";
        // Both mirrors are handed to the player in File order; one fetch of the list suffices.
        QTest::newRow("PLS whose first mirror is dead")
            << R("/mirrors.pls") << QStringList{R("/dead.mp3"), R("/live.mp3")}
            << QStringList{R("/mirrors.pls")} << "";
        QTest::newRow("HLS goes to the player as it is")
            << R("/hls.m3u") << QStringList{R("/hls.m3u")} << QStringList{R("/hls.m3u")} << "";
        QTest::newRow("a stream at a playlist's address")
            << R("/stream.m3u") << QStringList{R("/stream.m3u")} << QStringList{R("/stream.m3u")}
            << "";
        QTest::newRow("a stream without a type at a playlist's address")
            << R("/untyped.pls") << QStringList{R("/untyped.pls")} << QStringList{R("/untyped.pls")}
            << "";

        QTest::newRow("PLS served as audio/mpeg, known by its content")
            << R("/typed.pls") << live << QStringList{R("/typed.pls")} << "";
        QTest::newRow("M3U served as audio/mpeg, read when the player cannot play it")
            << R("/typed") << QStringList{R("/typed"), R("/live.mp3")} << QStringList{R("/typed")}
            << "";
        // deep3 through deep7 are five lists; this is the deepest search that still plays.
        QTest::newRow("five playlists deep")
            << R("/deep3.pls") << live
            << QStringList{R("/deep3.pls"), R("/deep4.pls"), R("/deep5.pls"), R("/deep6.pls"),
                           R("/deep7.pls")}
            << "";
        QTest::newRow("local entries of a web playlist are skipped")
            << R("/local-then-live.m3u") << live << QStringList{R("/local-then-live.m3u")} << "";

        // The expected reason has no final full stop, unlike the player's text, so the resolver is
        // expected to drop it.
        QTest::newRow("a dead stream") << R("/dead.mp3") << QStringList{R("/dead.mp3")}
                                       << QStringList{} << "Connection refused";
        // An unserved address answers "File Not Found", and nothing reaches the player.
        QTest::newRow("a playlist the server does not have")
            << R("/gone.pls") << QStringList{} << QStringList{R("/gone.pls")} << "File Not Found";
        QTest::newRow("playlist of dead mirrors")
            << R("/dead.pls") << QStringList{R("/dead.mp3"), R("/dead.mp3")}
            << QStringList{R("/dead.pls")} << "Connection refused";
        QTest::newRow("playlist without entries")
            << R("/empty.m3u") << QStringList{} << QStringList{R("/empty.m3u")}
            << "the playlist holds no address";
        // b.pls names a.pls, which is already read, so a.pls is not fetched again.
        QTest::newRow("playlists leading to each other, each read once")
            << R("/a.pls") << QStringList{} << QStringList{R("/a.pls"), R("/b.pls")}
            << "the playlists lead to one another in a loop";
        QTest::newRow("a playlist that redirects in a loop")
            << R("/loop.pls") << QStringList{} << QStringList{R("/loop.pls")}
            << "the server redirects in a loop";
        QTest::newRow("a stream that redirects in a loop")
            << R("/loop") << QStringList{R("/loop")} << QStringList{}
            << "the server redirects in a loop";
        // Only the first entry is handed over; the live second entry is not.
        QTest::newRow("no player: no other entry is tried")
            << R("/noplayer.pls") << QStringList{R("/first.mp3")} << QStringList{R("/noplayer.pls")}
            << "the GStreamer player (playbin) is not installed";
        // The stream is fetched only after the player reports it stopped.
        QTest::newRow("a stream that stops: the server is asked why")
            << R("/stops.mp3") << QStringList{R("/stops.mp3")} << QStringList{R("/stops.mp3")}
            << "File Not Found";
        QTest::newRow("HLS the player cannot play is not tried again")
            << R("/hls.m3u8") << QStringList{R("/hls.m3u8")} << QStringList{R("/hls.m3u8")}
            << "No HLS here";
        // One fetch despite twenty entries naming the same list.
        QTest::newRow("a playlist naming itself twenty times is read once")
            << R("/self.pls") << QStringList{} << QStringList{R("/self.pls")}
            << "the playlists lead to one another in a loop";
        QStringList first20;
        for (int i = 0; i < 20; ++i)
            first20 << R(QStringLiteral("/d%1").arg(i));
        // 20 tries of 100000, so the last address tried is d19, which the reason names along with
        // both counts.
        QTest::newRow("of 100000 dead entries, 20 are tried")
            << R("/many.m3u") << first20 << QStringList{R("/many.m3u")}
            << "no reply for http://radio.example/d19 (tried 20 of 100000 entries)";
        // Nothing is handed to the player: one local entry makes the whole web list fail, and the
        // reason names the local list.
        QTest::newRow("a web playlist naming only local files, pipes and ports")
            << R("/local.m3u") << QStringList{} << QStringList{R("/local.m3u")}
            << "a playlist from the Internet may name only Internet addresses, not " +
                   QUrl::fromLocalFile(dir_.filePath("list.m3u")).toString();
        QTest::newRow("a web HLS list naming a local segment")
            << R("/local-segments.m3u") << QStringList{} << QStringList{R("/local-segments.m3u")}
            << "a playlist from the Internet may name only Internet addresses, not " +
                   QUrl::fromLocalFile(dir_.filePath("a440.wav")).toString();
        // Fetches stop after deep5, five lists, before deep6 is fetched.
        QTest::newRow("six playlists deep")
            << R("/deep1.pls") << QStringList{}
            << QStringList{R("/deep1.pls"), R("/deep2.pls"), R("/deep3.pls"), R("/deep4.pls"),
                           R("/deep5.pls")}
            << "the playlists lead to one another more than 5 deep";
        // A missing local file fails with no fetch and no try.
        QTest::newRow("no such file") << dir_.filePath("missing.mp3") << QStringList{}
                                      << QStringList{} << "there is no such file";
        // The player is tried on the local file and its reason comes back without the final full
        // stop.
        QTest::newRow("a local file that is neither sound nor playlist")
            << dir_.filePath("text.txt") << QStringList{dir_.filePath("text.txt")} << QStringList{}
            << "This appears to be a text file";
    }

    void eachAddressLeadsToWhatPlays() {
        QFETCH(QString, address);
        QFETCH(QStringList, played);
        QFETCH(QStringList, fetched);
        QFETCH(QString, outcome);
        // The in-memory server outlives each row, so its log is emptied here.
        web_.fetched.clear();
        PlaylistResolver resolver(web_);
        // The player acts on what the resolver hands it, answering from replies_ and recording
        // each address in played.
        ScriptedPlayer player(resolver, replies_);
        QSignalSpy playing(&resolver, &PlaylistResolver::playing);
        QSignalSpy failed(&resolver, &PlaylistResolver::failed);
        resolver.Start(address);
        // Both signals come on a later turn of the event loop, never from inside Start.
        QVERIFY(playing.isEmpty() && failed.isEmpty()); // reported after Start returns
        QTRY_VERIFY_WITH_TIMEOUT(!playing.isEmpty() || !failed.isEmpty(), kOutcomeWaitMs);
        // One more turn lets any late second signal arrive, so the size checks below mean exactly
        // one.
        QCoreApplication::processEvents();
        QCOMPARE(player.played, played);
        QCOMPARE(web_.fetched, fetched);
        if (outcome.isEmpty()) {
            QCOMPARE(playing.size(), 1);
            // playing names the address asked for, not the entry that played.
            QCOMPARE(playing.first().first().toString(), address);
            QVERIFY(failed.isEmpty());
        } else {
            QCOMPARE(failed.size(), 1);
            QCOMPARE(failed.first().at(0).toString(), address);
            QCOMPARE(failed.first().at(1).toString(), outcome);
            QVERIFY(playing.isEmpty());
        }
    }

    // A try that brings no sound in time is given up, in words that say
    // whether the server answered at all.
    void aTryWithoutSoundEndsAtTheDeadline_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no answer") << R("/silent.pls") << "the server did not answer within 1 s";
        QTest::newRow("an answer, then no sound")
            << R("/quiet.mp3") << "the server sent no sound within 1 s";
    }

    void aTryWithoutSoundEndsAtTheDeadline() {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        // A 1 s deadline for each try, so a silent server or soundless stream is given up well
        // within kOutcomeWaitMs.
        PlaylistResolver resolver(web_, std::chrono::seconds(1));
        ScriptedPlayer player(resolver, replies_);
        QSignalSpy failed(&resolver, &PlaylistResolver::failed);
        resolver.Start(address);
        QVERIFY(failed.wait(kOutcomeWaitMs));
        QCOMPARE(failed.first().at(0).toString(), address);
        QCOMPARE(failed.first().at(1).toString(), reason);
    }

    // However many entries are left, the search ends at its own deadline and
    // says how far it got; the try deadline (10 s) does not come into it.
    void theSearchEndsAtItsDeadline_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the first entry never plays")
            << R("/quiet.pls") << "nothing played within 1 s, tried 1 of 2 entries";
        QTest::newRow("after a dead entry")
            << R("/mixed.pls")
            << "nothing played within 1 s, tried 2 of 3 entries (Connection refused)";
        QTest::newRow("a single address") << R("/quiet.mp3") << "nothing played within 1 s";
    }

    void theSearchEndsAtItsDeadline() {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        // The try deadline stays at its default, kStartDeadline, and only the search is limited to
        // 1 s.
        PlaylistResolver resolver(web_, PlaylistResolver::kStartDeadline, std::chrono::seconds(1));
        ScriptedPlayer player(resolver, replies_);
        QSignalSpy failed(&resolver, &PlaylistResolver::failed);
        QSignalSpy playing(&resolver, &PlaylistResolver::playing);
        resolver.Start(address);
        QVERIFY(failed.wait(kOutcomeWaitMs));
        QCOMPARE(failed.first().at(1).toString(), reason);
        // Waits past the failure to show no second failure and no late success follow.
        QTest::qWait(100);
        QCOMPARE(failed.size(), 1);
        QVERIFY(playing.isEmpty());
    }

    // What is tried is told as it is tried: the address itself, then the
    // entries that are tried with their numbers; skipped ones are not.
    void eachTryIsTold() {
        // connecting carries the address tried, its entry number and the entry count.
        PlaylistResolver resolver(web_);
        ScriptedPlayer player(resolver, replies_);
        QSignalSpy connecting(&resolver, &PlaylistResolver::connecting);
        QSignalSpy playing(&resolver, &PlaylistResolver::playing);
        resolver.Start(R("/mirrors.pls"));
        QVERIFY(playing.wait(kOutcomeWaitMs));
        QStringList told;
        for (const QList<QVariant>& call : connecting)
            told << QStringLiteral("%1 %2/%3")
                        .arg(call[0].toString())
                        .arg(call[1].toInt())
                        .arg(call[2].toInt());
        // The address itself is told as 0/0; /mirrors.pls is told but its entries come as 1/2 and
        // 2/2.
        QCOMPARE(told, QStringList({R("/mirrors.pls") + " 0/0", R("/dead.mp3") + " 1/2",
                                    R("/live.mp3") + " 2/2"}));
        // The same resolver serves a second Start; only the new calls are counted.
        connecting.clear();
        resolver.Start(R("/local-then-live.m3u"));
        QVERIFY(playing.wait(kOutcomeWaitMs));
        // Two calls: the address itself and the live entry. The skipped local entry is not told,
        // yet the live one keeps its number 2.
        QCOMPARE(connecting.size(), 2);
        QCOMPARE(connecting.last().at(0).toString(), R("/live.mp3"));
        QCOMPARE(connecting.last().at(1).toInt(), 2);
    }

    // Only the address last asked for is reported on; after Stop, nothing.
    void aNewAddressEndsTheOldOne_data() {
        QTest::addColumn<bool>("stopFirst");
        QTest::newRow("replaced") << false;
        QTest::newRow("stopped, then another") << true;
    }

    void aNewAddressEndsTheOldOne() {
        QFETCH(bool, stopFirst);
        PlaylistResolver resolver(web_);
        ScriptedPlayer player(resolver, replies_);
        QSignalSpy playing(&resolver, &PlaylistResolver::playing);
        QSignalSpy failed(&resolver, &PlaylistResolver::failed);
        // /dead.pls would fail; its outcome must never be reported once another address is
        // started.
        resolver.Start(R("/dead.pls"));
        if (stopFirst) {
            resolver.Stop();
            // Stop leaves the resolver with no address.
            QVERIFY(resolver.address().isEmpty());
        }
        resolver.Start(R("/list.pls"));
        QVERIFY(playing.wait(kOutcomeWaitMs));
        // Gives a report from the first search a turn in which to arrive, if any were still
        // coming.
        QCoreApplication::processEvents();
        QCOMPARE(playing.size(), 1);
        QCOMPARE(playing.first().first().toString(), R("/list.pls"));
        QVERIFY(failed.isEmpty());
        // Nothing of /dead.pls reached the player: only the entry of /list.pls was handed over.
        QCOMPARE(player.played, QStringList{R("/live.mp3")});
    }
};

QTEST_MAIN(TestPlaylistResolver)
#include "tst_playlistresolver.moc"
