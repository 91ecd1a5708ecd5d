// Real playback on the private audio server and the private Icecast radio:
// what the player plays comes back through the recording input.
#include "core/recording/qualitypreset.h"
#include "core/streams/networkaddress.h"
#include "platform/linux/playback/gststreamplayer.h"
#include "platform/linux/pulse/pulserecordingcapture.h"
#include "platform/testsignal.h"
#include "program/installation.h"

#include <QElapsedTimer>
#include <QHash>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace {

// No call on the window thread may hold the window up longer than this.
constexpr qint64 kWindowBudgetMs = 50;

// Generous: a start on a busy machine, or a failure that takes its 10 s.
constexpr int kSignalWaitMs = 20000;

QString Radio(const QString& path) {
    return QStringLiteral("http://127.0.0.1:%1%2")
        .arg(qEnvironmentVariable("TANDIX_RADIO_PORT"), path);
}

// A port that nothing listens on.
quint16 ClosedPort() {
    // Port 0 lets the kernel pick a free port; closing the server right after leaves it with
    // nobody listening, so a connection to it is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// A web server on loopback for what the radio does not do: playlists served
// the ways stations serve them, and servers that misbehave.
class WebServer : public QTcpServer {
  public:
    // Answer serves the page; Silent and HeadersOnly are the two misbehaviours described at
    // Misbehave.
    enum class Manner { Answer, Silent, HeadersOnly };

    // Takes every pending connection on each signal, not only one. Each socket deletes itself once
    // disconnected, and each chunk it reads goes to Answer, which waits for a whole request. The
    // server listens on a free loopback port; Url reads that port back.
    WebServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
            }
        });
        listen(QHostAddress::LocalHost);
    }

    // operator[] creates a default Page (200 OK, Manner::Answer) for a new path, so calls for the
    // same path add to one page.
    void Serve(const QString& path, const QByteArray& type, const QByteArray& body) {
        Page& page = pages_[path];
        page.type = type;
        page.body = body;
    }
    // Only the file's name is kept. Answer reads the file on each request, so the page holds what
    // the file holds at that moment.
    void ServeFile(const QString& path, const QByteArray& type, const QString& file) {
        Page& page = pages_[path];
        page.type = type;
        page.file = file;
    }
    // No type and no body: the answer is a bare 302 with Content-Length 0. A location equal to the
    // path, as "/loop" has, makes the redirect loop.
    void Redirect(const QString& path, const QByteArray& location) {
        Page& page = pages_[path];
        page.status = "302 Found";
        page.location = location;
    }
    // Silent: takes the request and never answers; HeadersOnly: answers
    // "200 OK" for an MP3 stream and then sends nothing.
    void Misbehave(const QString& path, Manner manner) {
        // The type is set so that HeadersOnly answers as an MP3 stream would.
        Page& page = pages_[path];
        page.type = "audio/mpeg";
        page.manner = manner;
    }

    // The port is chained in before the path, so a path holding "%2" would be filled as well; the
    // paths used here hold none.
    QString Url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

  private:
    // A Page built by default is a 200 OK answer with no type, location or body, sent in the
    // Answer manner.
    struct Page {
        QByteArray status = "200 OK";
        QByteArray type;
        QByteArray location;
        QByteArray body;
        QString file; // served in place of the body
        Manner manner = Manner::Answer;
    };

    // Collects the request in requests_ until the blank line that ends its headers, then drops it
    // and answers only from the request line. "GET /listen?x=1 HTTP/1.1" gives the path "/listen";
    // an unknown path gets "404 File Not Found", which the dead "d0".."d99999" entries of
    // /many.m3u all get.
    void Answer(QTcpSocket* socket) {
        QByteArray& request = requests_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.split(' ').value(1).split('?').first();
        requests_.remove(socket);
        const auto found = pages_.constFind(QString::fromUtf8(path));
        Page page;
        if (found != pages_.constEnd())
            page = *found;
        else
            page.status = "404 File Not Found";
        // The request is taken and nothing is written; the socket stays open until the client
        // gives up.
        if (page.manner == Manner::Silent)
            return;
        // If the file cannot be opened, the body stays empty and is served with Content-Length 0.
        if (!page.file.isEmpty()) {
            QFile file(page.file);
            if (file.open(QIODevice::ReadOnly))
                page.body = file.readAll();
        }
        // HTTP/1.0 and a Content-Length mean the client needs no chunked decoding.
        QByteArray head = "HTTP/1.0 " + page.status + "\r\n";
        if (!page.type.isEmpty())
            head += "Content-Type: " + page.type + "\r\n";
        if (!page.location.isEmpty())
            head += "Location: " + page.location + "\r\n";
        // The blank line ends the headers, but with no Content-Length and no close the client
        // waits for body bytes that never come.
        if (page.manner == Manner::HeadersOnly) {
            socket->write(head + "\r\n"); // and then nothing, with the connection open
            return;
        }
        // Once the body is written, disconnectFromHost waits for Qt to send it before closing. The
        // disconnected signal then deletes the socket.
        head += "Content-Length: " + QByteArray::number(page.body.size()) +
                "\r\nConnection: close\r\n\r\n";
        socket->write(head + page.body);
        socket->disconnectFromHost();
    }

    // Pages by path, and the part of a request each socket has sent so far.
    QHash<QString, Page> pages_;
    QHash<QTcpSocket*, QByteArray> requests_;
};

// A UDP port that nothing listens on; bindable again when nobody took it.
quint16 FreeUdpPort() {
    // Binding to port 0 makes the kernel pick a free UDP port. The socket closes on return, so the
    // port can be bound again, and the hostile test later binds it to prove nothing took it.
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// Every opening of a file in a folder, as the kernel reports it.
class OpenWatch {
  public:
    // Non-blocking, so Opened returns at once when no event is queued. IN_OPEN on a folder reports
    // opening the folder itself as well as the files in it.
    explicit OpenWatch(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
        if (fd_ >= 0)
            watch_ = inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    // Closing the inotify descriptor also removes its watch.
    ~OpenWatch() {
        if (fd_ >= 0)
            close(fd_);
    }
    bool ok() const { return fd_ >= 0 && watch_ >= 0; }
    // The names of the files opened since the last call.
    QStringList Opened() {
        // Reads until read returns no more bytes; a non-blocking descriptor with no events fails
        // with EAGAIN. Each event is a header followed by len bytes of padded name; len 0 means
        // the folder itself, given as ".". The buffer is aligned so its bytes can be read as
        // inotify_event.
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t size; (size = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                names << (event->len ? QFile::decodeName(event->name) : QStringLiteral("."));
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

  private:
    // watch_ stays -1 when inotify_init1 failed, so ok() is false either way.
    int fd_;
    int watch_ = -1;
};

// Sorts the pitches of the windows and takes the one at index size/2: of 5 values the 3rd, of 4
// values the upper of the middle two. A sound with no windows gives 0.
double MedianFrequency(const SoundFile& sound) {
    QVector<double> pitch = WindowFrequencies(sound, 0.1);
    if (pitch.isEmpty())
        return 0;
    std::sort(pitch.begin(), pitch.end());
    return pitch[pitch.size() / 2];
}

} // namespace

// QTest runs initTestCase first, then the slots in order. The pages put on web_ and the files
// written into dir_ there are what every data function and test names.
class TestStreamAudio : public QObject {
    Q_OBJECT

  private:
    // Holds a440.wav, list.m3u, the watched "private" folder, text.txt and each heard-*.wav.
    QTemporaryDir dir_;
    // Starts listening when the test object is built; initTestCase checks that it did.
    WebServer web_;
    // Stays free for the whole run; the hostile test binds it afterwards.
    quint16 udpPort_ = 0; // named by a hostile playlist

    // The pitch of one second of what the recording input hears now.
    double RecordedFrequency() {
        // Records from the capture for one second, saves the capture as a WAV file and returns its
        // median pitch. Any open, start or save error gives -1, which cannot be read as silence
        // (0).
        PulseRecordingCapture device({dir_.filePath("unsaved"), {}});
        if (device.Open(FormatFor(Quality::CD, false), {}) != CaptureError::None ||
            device.Start() != CaptureError::None)
            return -1;
        // qWait keeps the event loop running while the capture records.
        QTest::qWait(1000);
        // The time in the name keeps two measures in one test from writing the same file.
        const QString path =
            dir_.filePath(QStringLiteral("heard-%1.wav").arg(QDateTime::currentMSecsSinceEpoch()));
        QSignalSpy saved(&device, &CapturePort::saveFinished);
        device.Save(path);
        // The spy may have caught saveFinished already during Save; only when it is empty is there
        // anything to wait for.
        if ((saved.isEmpty() && !saved.wait(kSignalWaitMs)) ||
            saved.first().first().value<CaptureError>() != CaptureError::None)
            return -1;
        return MedianFrequency(ReadSoundFile(path));
    }

    // Play, timed: it must return at once.
    static void Play(StreamPlayer& player, const QString& address) {
        // Records a failure if Play took longer than kWindowBudgetMs (50 ms).
        QElapsedTimer clock;
        clock.start();
        player.Play(address);
        QVERIFY2(clock.elapsed() <= kWindowBudgetMs,
                 qPrintable(QString("%1 ms").arg(clock.elapsed())));
    }

  private slots:
    // Builds every page the tests name: playlists that play, failures, playlists served as
    // streams, and hostile playlists, with a 440 Hz tone file and a local M3U in dir_.
    void initTestCase() {
        QVERIFY(web_.isListening());
        QVERIFY(WriteSineFile(
            dir_.filePath("a440.wav"), 10, [](double) { return 440.0; }, 0.5));
        // live is the radio's MP3 stream; dead is the same path on a port with nobody listening.
        const QByteArray live = Radio("/live.mp3").toUtf8();
        const QByteArray dead =
            QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(ClosedPort()).toUtf8();
        using Manner = WebServer::Manner;

        // Playlists that play.
        web_.Serve("/listen", "audio/x-scpls",
                   "[playlist]\r\nNumberOfEntries=1\r\nFile1=" + live + "\r\n");
        // The entries come before NumberOfEntries, with LF line ends, and the first entry is dead,
        // so the player must move on to the second.
        web_.Serve("/mirrors.pls", "audio/x-scpls",
                   "[playlist]\nFile1=" + dead + "\nFile2=" + live + "\nNumberOfEntries=2\n");
        web_.Serve("/plain.m3u8", "application/vnd.apple.mpegurl",
                   "#EXTM3U\n#EXTINF:-1,Tone\n" + live + "\n");
        web_.Serve("/xspf", "application/xspf+xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist version=\"1\" "
                   "xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>" +
                       live + "</location></track></trackList></playlist>\n");
        web_.Serve("/station", "video/x-ms-asf",
                   "<ASX version=\"3.0\"><Entry><Ref href=\"" + live + "\"/></Entry></ASX>\r\n");
        // The M3U's entry "tone.wav" must be resolved against the address after the redirect,
        // /new/list.m3u, giving /new/tone.wav; against /old/ it would be a 404. The list starts
        // with a UTF-8 byte-order mark.
        web_.Redirect("/old/list.m3u", "/new/list.m3u");
        web_.Serve("/new/list.m3u", "audio/x-mpegurl", "\xEF\xBB\xBFtone.wav\r\n");
        web_.ServeFile("/new/tone.wav", "audio/x-wav", dir_.filePath("a440.wav"));
        // "/sounds/tone.wav" is resolved against the list's host, giving
        // web_.Url("/sounds/tone.wav").
        web_.Serve("/lists/absolute.pls", "audio/x-scpls", "[playlist]\nFile1=/sounds/tone.wav\n");
        web_.ServeFile("/sounds/tone.wav", "audio/x-wav", dir_.filePath("a440.wav"));
        // Local M3U with a byte-order mark and CRLF line ends; its entry is resolved against dir_.
        QFile local(dir_.filePath("list.m3u"));
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write("\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:-1,Tone\r\na440.wav\r\n");
        local.close();

        // Servers and playlists that fail.
        web_.Redirect("/loop", "/loop");
        web_.Misbehave("/silent.mp3", Manner::Silent);
        web_.Misbehave("/no-sound.mp3", Manner::HeadersOnly);
        // Both entries are refused, so the failure reports the refusal.
        web_.Serve("/dead.pls", "audio/x-scpls",
                   "[playlist]\nFile1=" + dead + "\nFile2=" + dead + "\n");
        web_.Serve("/empty.m3u", "audio/x-mpegurl", "#EXTM3U\n");
        // /a.pls names /b.pls, whose relative "a.pls" leads back to /a.pls.
        web_.Serve("/a.pls", "audio/x-scpls", "[playlist]\nFile1=/b.pls\n");
        web_.Serve("/b.pls", "audio/x-scpls", "[playlist]\nFile1=a.pls\n");

        // Playlists served as a stream is.
        web_.Serve("/typed", "audio/mpeg", "[playlist]\nFile1=" + live + "\n");
        web_.Serve("/typed.m3u", "audio/mpeg", "#EXTM3U\n" + live + "\n");

        // Hostile playlists: one naming itself, one of 100,000 dead entries,
        // and ones naming files, a pipe and a port of this computer, in a
        // folder of their own that is watched.
        QByteArray self = "[playlist]\n";
        // Twenty entries, each naming /self.pls itself; the test expects the loop reason after one
        // try.
        for (int i = 1; i <= 20; ++i)
            self += "File" + QByteArray::number(i) + "=" + web_.Url("/self.pls").toUtf8() + "\n";
        web_.Serve("/self.pls", "audio/x-scpls", self);
        QByteArray many;
        // Entries "d0" to "d99999", each a relative address that gets a 404; the test expects 20
        // entries and the list itself handed on, 21 in all.
        for (int i = 0; i < 100000; ++i)
            many += "d" + QByteArray::number(i) + "\n";
        web_.Serve("/many.m3u", "audio/x-mpegurl", many);
        // The folder OpenWatch watches; whatever the hostile lists name lives here.
        QVERIFY(QDir(dir_.path()).mkpath("private"));
        QVERIFY(QFile::copy(dir_.filePath("a440.wav"), dir_.filePath("private/a440.wav")));
        QFile named(dir_.filePath("private/named.m3u"));
        QVERIFY(named.open(QIODevice::WriteOnly));
        named.write("a440.wav\n");
        named.close();
        const QByteArray file = QUrl::fromLocalFile(dir_.filePath("private/a440.wav")).toEncoded();
        udpPort_ = FreeUdpPort();
        web_.Serve("/local.m3u", "audio/x-mpegurl",
                   file + "\nFILE" + file.mid(4) + "\npush" + file + "\nsplit" + file +
                       "\nfd://0\nudp://127.0.0.1:" + QByteArray::number(udpPort_) + "\n" +
                       QUrl::fromLocalFile(dir_.filePath("private/named.m3u")).toEncoded() + "\n");
        // An HLS list whose two segments are the local file.
        web_.Serve("/local.m3u8", "application/vnd.apple.mpegurl",
                   "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + file + "\n#EXTINF:10,\n" +
                       file + "\n#EXT-X-ENDLIST\n");
        // Three entries leading to the silent server; with a 3 s deadline the player gets to one.
        web_.Serve("/silent.pls", "audio/x-scpls",
                   "[playlist]\nFile1=silent.mp3\nFile2=silent.mp3\nFile3=silent.mp3\n");
    }

    // Each row is an address the player must play, with the kind of address or playlist it is.
    void playsTheAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("Icecast MP3 stream") << Radio("/live.mp3");
        QTest::newRow("M3U playlist") << Radio("/live.mp3.m3u");
        QTest::newRow("local WAV file") << dir_.filePath("a440.wav");
        QTest::newRow("PLS at /listen, known by its Content-Type") << web_.Url("/listen");
        QTest::newRow("PLS whose first mirror is dead") << web_.Url("/mirrors.pls");
        QTest::newRow("plain M3U8 list") << web_.Url("/plain.m3u8");
        QTest::newRow("XSPF, known by its Content-Type") << web_.Url("/xspf");
        QTest::newRow("ASX as video/x-ms-asf, known by its content") << web_.Url("/station");
        QTest::newRow("relative entry of a moved M3U") << web_.Url("/old/list.m3u");
        QTest::newRow("server-absolute entry of a PLS") << web_.Url("/lists/absolute.pls");
        QTest::newRow("local M3U with a relative entry") << dir_.filePath("list.m3u");
        QTest::newRow("PLS served as audio/mpeg") << web_.Url("/typed");
        QTest::newRow("M3U served as audio/mpeg at a playlist's address") << web_.Url("/typed.m3u");
    }

    // The playing signal must carry the address given, not the entry it led to. The 500 ms wait
    // lets the sound reach the capture before it is measured; 440 Hz is allowed 15 Hz either way.
    void playsTheAddress() {
        QFETCH(QString, address);
        GstStreamPlayer player;
        QSignalSpy playing(&player, &StreamPlayer::playing);
        QSignalSpy failed(&player, &StreamPlayer::failed);
        Play(player, address);
        QVERIFY2(playing.wait(kSignalWaitMs),
                 failed.isEmpty() ? "" : qPrintable(failed.first().at(1).toString()));
        QCOMPARE(playing.first().first().toString(), address);
        QTest::qWait(500);
        const double frequency = RecordedFrequency();
        QVERIFY2(std::abs(frequency - 440) <= 15, qPrintable(QString::number(frequency)));
        QVERIFY(failed.isEmpty());
    }

    // titleChanged must at some point carry the radio's title "Tandix Test Tone" as its one
    // argument.
    void theStreamTitleArrives() {
        GstStreamPlayer player;
        QSignalSpy titles(&player, &StreamPlayer::titleChanged);
        Play(player, Radio("/live.mp3"));
        QTRY_VERIFY_WITH_TIMEOUT(titles.contains(QVariantList{QString("Tandix Test Tone")}), 5000);
    }

    // Each row pairs an address with the reason the failed signal must carry.
    void unplayableAddressesFailWithAReason_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reason");
        QTest::newRow("connection refused")
            << QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(ClosedPort())
            << "Connection refused";
        QTest::newRow("not found") << Radio("/nosuch.mp3") << "File Not Found";
        QTest::newRow("no such file") << dir_.filePath("missing.mp3") << "there is no such file";
        QTest::newRow("not audio") << dir_.filePath("text.txt") << "This appears to be a text file";
        QTest::newRow("redirect loop") << web_.Url("/loop") << "the server redirects in a loop";
        QTest::newRow("no answer")
            << web_.Url("/silent.mp3") << "the server did not answer within 10 s";
        QTest::newRow("headers, then no sound")
            << web_.Url("/no-sound.mp3") << "the server sent no sound within 10 s";
        QTest::newRow("playlist of dead mirrors") << web_.Url("/dead.pls") << "Connection refused";
        QTest::newRow("playlist without entries")
            << web_.Url("/empty.m3u") << "the playlist holds no address";
        QTest::newRow("playlists leading to each other")
            << web_.Url("/a.pls") << "the playlists lead to one another in a loop";
    }

    void unplayableAddressesFailWithAReason() {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        // text.txt is rewritten in every row, so the "not audio" row finds 4 kB of text.
        QFile text(dir_.filePath("text.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(QByteArray(4096, 'x'));
        text.close();
        GstStreamPlayer player;
        QSignalSpy failed(&player, &StreamPlayer::failed);
        Play(player, address);
        QVERIFY(failed.wait(kSignalWaitMs));
        // The 200 ms wait gives a second failed signal time to arrive, so the count check catches
        // one.
        QTest::qWait(200);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(0).toString(), address);
        QCOMPARE(failed.first().at(1).toString(), reason);
    }

    // Each ends with a reason before the search deadline (30 s), having
    // opened nothing of this computer's: no file of the watched folder, no
    // UDP port. The entries refused are never tried.
    void hostilePlaylistsEndWithinTheBoundsAndOpenNothingLocal_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("tries"); // the addresses handed to the player, entries or not
        // Start of the reason for a remote playlist naming something local; the row adds the local
        // playlist's address.
        const QString local =
            QStringLiteral("a playlist from the Internet may name only Internet addresses, not ");
        QTest::newRow("naming itself twenty times")
            << web_.Url("/self.pls") << "the playlists lead to one another in a loop" << 1;
        QTest::newRow("100,000 dead entries")
            << web_.Url("/many.m3u") << "File Not Found (tried 20 of 100000 entries)" << 21;
        QTest::newRow("files, a pipe, a port and a local playlist")
            << web_.Url("/local.m3u")
            << local + QUrl::fromLocalFile(dir_.filePath("private/named.m3u")).toString() << 1;
        QTest::newRow("HLS naming local segments")
            << web_.Url("/local.m3u8")
            << "a stream from the Internet may not open " +
                   QUrl::fromLocalFile(dir_.filePath("private/a440.wav")).toString()
            << 1;
    }

    void hostilePlaylistsEndWithinTheBoundsAndOpenNothingLocal() {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        QFETCH(int, tries);
        // Made before the player, so each opening in the private folder from here on is caught.
        OpenWatch watch(dir_.filePath("private"));
        QVERIFY(watch.ok());
        GstStreamPlayer player;
        QSignalSpy connecting(&player, &StreamPlayer::connecting);
        QSignalSpy failed(&player, &StreamPlayer::failed);
        Play(player, address);
        // Twice the search deadline, so the failure must come before the deadline has gone by
        // twice.
        QVERIFY(failed.wait(2 * PlaylistResolver::kSearchDeadline.count() * 1000));
        QCOMPARE(failed.first().at(1).toString(), reason);
        // Every address handed to the player, counted by connecting, must be a network address.
        QCOMPARE(connecting.size(), tries);
        for (const QList<QVariant>& tried : connecting)
            QVERIFY2(IsNetworkAddress(tried.first().toString()),
                     qPrintable(tried.first().toString()));
        QTest::qWait(500); // a source shut down late would open now
        // No file of the watched folder, and not the folder itself, was opened.
        QCOMPARE(watch.Opened(), QStringList());
        QUdpSocket port;
        // The bind works only while nothing holds the port, so nothing opened it.
        QVERIFY(port.bind(QHostAddress::LocalHost, udpPort_));
    }

    // However many entries are left, one Play ends at the search deadline,
    // and says how far it got (each silent server would take 10 s).
    void theSearchEndsAtItsDeadline() {
        // A 3 s search deadline in place of the default.
        GstStreamPlayer player(std::chrono::seconds(3));
        QSignalSpy failed(&player, &StreamPlayer::failed);
        Play(player, web_.Url("/silent.pls"));
        QVERIFY(failed.wait(kSignalWaitMs));
        // Each silent server takes 10 s, so within 3 s only the first of the three entries was
        // tried.
        QCOMPARE(failed.first().at(1).toString(),
                 QString("nothing played within 3 s, tried 1 of 3 entries"));
    }

    // The player measures what it plays: the radio's tone, at the level its
    // file has on both channels (-21.5 dB, 0.084, by ffmpeg's volumedetect).
    void theLevelsOfWhatPlaysArrive() {
        // Waits for 20 levels after playing starts, then checks the last one: two channels, each
        // peak within 0.075 to 0.095 around the file's 0.084, neither clipped, and ms within 90 to
        // 110.
        GstStreamPlayer player;
        QSignalSpy levels(&player, &StreamPlayer::levels);
        QSignalSpy playing(&player, &StreamPlayer::playing);
        Play(player, Radio("/live.mp3"));
        QVERIFY(playing.wait(kSignalWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(levels.size() >= 20, kSignalWaitMs);
        const auto last = levels.last().first().value<AudioLevels>();
        QCOMPARE(last.channels, 2);
        for (int channel = 0; channel < 2; ++channel) {
            QVERIFY2(last.peaks[channel] > 0.075f && last.peaks[channel] < 0.095f,
                     qPrintable(QString::number(last.peaks[channel])));
            QVERIFY(!last.clipped[channel]);
        }
        QVERIFY2(last.ms >= 90 && last.ms <= 110, qPrintable(QString::number(last.ms)));
    }

    // A server that takes the connection and then sends nothing holds up
    // neither playing nor replacing the address.
    void aSilentServerDoesNotHoldUpTheWindow() {
        // The QTcpServer is never asked for its pending connection, so the player is connected and
        // nothing is sent.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        GstStreamPlayer player;
        Play(player, QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(silent.serverPort()));
        // The silent connection has arrived before the address is replaced.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 8000);
        QTest::qWait(300);
        QSignalSpy playing(&player, &StreamPlayer::playing);
        Play(player, Radio("/live.mp3"));
        QVERIFY(playing.wait(3000));
        player.Stop();
        QTest::qWait(300);
        // RecordedFrequency gives -1 on failure, whose absolute value is 1, so only silence
        // passes.
        QVERIFY(std::abs(RecordedFrequency()) < 1); // silence once stopped
    }

    // A scheduled start with "Start stream when Audio Recorder opens" ticked
    // plays the stream and records it.
    // Recorded as the default input, and as "What the computer plays" chosen
    // in the window while the default input is a silent one.
    void aScheduledRunRecordsTheStream_data() {
        // chosenInput false records the default input; true makes a silent source the default and
        // has the window's choice name rec_sink.monitor.
        QTest::addColumn<bool>("chosenInput");
        QTest::newRow("default input") << false;
        QTest::newRow("what the computer plays, default input silent") << true;
    }

    // The guard puts the default source back and unloads the silent source when the test ends, by
    // a failed check too. In the chosen row the program's file tndixrec4.tdx is written with
    // "rec_sink.monitor".
    void aScheduledRunRecordsTheStream() {
        QFETCH(bool, chosenInput);
        Installation installation("60", Radio("/live.mp3").toUtf8());
        QVERIFY(installation.ok());
        QString defaultSource;
        QString quietModule;
        const auto restore = qScopeGuard([&] {
            if (!defaultSource.isEmpty())
                Pactl({"set-default-source", defaultSource});
            if (!quietModule.isEmpty())
                Pactl({"unload-module", quietModule});
        });
        if (chosenInput) {
            defaultSource = Pactl({"get-default-source"});
            quietModule = Pactl({"load-module", "module-null-source", "source_name=quiet_source"});
            QVERIFY(!defaultSource.isEmpty() && !quietModule.isEmpty());
            // Pactl gives "" for a success with no output and null for a failure, so isNull()
            // tells the two apart.
            QVERIFY(Pactl({"set-default-source", "quiet_source"}).isNull() == false);
            QVERIFY(installation.Write("program/tndixrec4.tdx", "\"rec_sink.monitor\"\r\n"));
        }
        QProcess recorder;
        // Recording looks for the file made after this time.
        const QDateTime started = QDateTime::currentDateTime();
        installation.Start(recorder);
        QVERIFY(recorder.waitForStarted());
        // Runs 4 s after capture starts, then ends by SIGTERM as logout would; an exit code of 0
        // means it ended normally.
        QVERIFY2(installation.WaitForCapture(), qPrintable(installation.Errors()));
        QTest::qWait(4000);
        QVERIFY(recorder.state() == QProcess::Running);
        kill(static_cast<pid_t>(recorder.processId()), SIGTERM);
        QVERIFY(recorder.waitForFinished(15000));
        QCOMPARE(recorder.exitCode(), 0);

        const SoundFile sound = installation.Recording(started);
        QVERIFY(sound.ok);
        // Only the second half of the first channel is measured: of 5 s, the last 2.5 s.
        SoundFile tail = sound; // the stream needs a moment to start
        tail.firstChannel = sound.firstChannel.mid(sound.firstChannel.size() / 2);
        const double frequency = MedianFrequency(tail);
        QVERIFY2(std::abs(frequency - 440) <= 15, qPrintable(QString::number(frequency)));
    }

  private:
    // pactl on the private server: its output, trimmed; null when it fails.
    static QString Pactl(const QStringList& arguments) {
        // Any timeout, crash or non-zero exit gives a null string.
        QProcess pactl;
        pactl.start("pactl", arguments);
        if (!pactl.waitForFinished(15000) || pactl.exitStatus() != QProcess::NormalExit ||
            pactl.exitCode() != 0)
            return QString();
        const QString output = QString::fromLocal8Bit(pactl.readAllStandardOutput()).trimmed();
        // Output that is empty may come back as a null string; "" keeps null meaning failure only.
        return output.isNull() ? QStringLiteral("") : output;
    }
};

// Runs the tests with a QCoreApplication, whose event loop serves the sockets, spies and waits.
QTEST_GUILESS_MAIN(TestStreamAudio)
#include "tst_streamaudio.moc"
