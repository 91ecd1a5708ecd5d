// A station's stream over HTTP from the loopback radio: the bytes exactly as
// it sent them, titles where it put them, and failures in plain words.
#include "platform/linux/station/httpstationsource.h"
#include "platform/loopbackstation.h"
#include "platform/stationlistener.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each QTRY wait uses this as its timeout.
constexpr int kWait = 30000; // ms; the machine may be busy

// An unreadable or missing log reads as empty.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where two byte strings first differ, for a readable failure.
QByteArray FirstDifference(const QByteArray& received, const QByteArray& sent) {
    // Extra received bytes count as a difference once `i` passes the sent size. When `received` is
    // a prefix of `sent`, the empty result means they agree.
    for (qsizetype i = 0; i < received.size(); ++i)
        if (i >= sent.size() || received[i] != sent[i])
            return "byte " + QByteArray::number(i) + " of " + QByteArray::number(received.size()) +
                   " received, " + QByteArray::number(sent.size()) + " sent";
    return {};
}

// The titles the fixture logged for a connection: "OFFSET<TAB>TITLE" lines.
QList<StationListener::Title> LoggedTitles(const QString& path) {
    QList<StationListener::Title> titles;
    for (const QByteArray& line : Read(path).split('\n')) {
        // Requiring `tab` > 0 skips the empty last line left by split('\n') and any line without
        // an offset.
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0)
            titles.append({line.first(tab).toLongLong(), QString::fromUtf8(line.sliced(tab + 1))});
    }
    return titles;
}

// Both title lists are turned into "offset:text | …" strings, so a failing QCOMPARE prints them
// readably.
QString Names(const QList<StationListener::Title>& titles) {
    QStringList names;
    for (const auto& title : titles)
        names << QString("%1:%2").arg(title.offset).arg(title.text);
    return names.join(" | ");
}

} // namespace

class TestHttpStationSource : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir folder_;
    // This is the 4-second MP3 shared by all tests. Its frames are not aligned with the metadata
    // intervals used below.
    QString song_;

  private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        song_ = folder_.filePath("song.mp3");
        // 128 kbit/s at 44.1 kHz: frames of 417 and 418 bytes.
        QCOMPARE(QProcess::execute("ffmpeg", {"-v", "error", "-f", "lavfi", "-i",
                                              "sine=frequency=440:duration=4", "-c:a", "libmp3lame",
                                              "-b:a", "128k", song_}),
                 0);
    }

    // An interval of 417 equals the shorter frame's size, and 0 asks the fixture to send no
    // metadata at all.
    void bytesAndTitlesArriveWhereTheStationPutThem_data() {
        QTest::addColumn<int>("metaInterval");
        QTest::addColumn<QString>("answer"); // how the fixture answers: a flag of it, or none
        QTest::newRow("Icecast's interval") << 16000 << "";
        QTest::newRow("SHOUTcast's interval, with ICY 200 OK") << 8192 << "--icy-status";
        QTest::newRow("an interval that cuts frames") << 1000 << "";
        QTest::newRow("a short odd interval") << 417 << "--icy-status";
        QTest::newRow("in HTTP/1.1 chunks") << 1000 << "--chunked";
        QTest::newRow("no titles offered") << 0 << "";
    }
    void bytesAndTitlesArriveWhereTheStationPutThem() {
        QFETCH(int, metaInterval);
        QFETCH(QString, answer);
        QTemporaryDir logs;
        // The titles are placed at stream byte offsets 0, 30000 and 60000. The third has non-ASCII
        // letters, to check the UTF-8 round trip.
        QStringList arguments{
            "--file",    song_,
            "--rate",    "0",
            "--metaint", QString::number(metaInterval),
            "--log-dir", logs.path(),
            "--title",   "0:Artist A - Song One",
            "--title",   "30000:Artist B - Song Two",
            "--title",   QString::fromUtf8("60000:Artist \xC3\x87 - S\xC3\xB6ng Three")};
        if (!answer.isEmpty())
            arguments << answer;
        const LoopbackStation station(arguments);
        QVERIFY2(station.Port() > 0, qPrintable(station.Failure()));

        HttpStationSource source;
        const StationListener heard(source);
        source.Open(QUrl(station.Address("/stream")));
        // 100000 bytes is well past the last title's offset of 60000, so all three titles have
        // been sent by then.
        QTRY_VERIFY_WITH_TIMEOUT(heard.received.size() >= 100000 || !heard.failure.isEmpty(),
                                 kWait);
        // Closing before the checks stops bytes from arriving while they are compared.
        source.Close();

        QCOMPARE(heard.failure, QString());
        QCOMPARE(heard.status, 200);
        QCOMPARE(heard.contentType, QByteArray("audio/mpeg"));
        QCOMPARE(heard.stationName, QString("Loopback Radio"));
        QCOMPARE(heard.bytesBeforeAnswer, 0);
        // The fixture logs what it sends before sending it: what came is its start.
        const QByteArray sent = Read(logs.filePath("connection-1.bytes"));
        // Only a prefix is expected, since Close cut the connection off before the fixture's log
        // ended.
        QVERIFY2(sent.startsWith(heard.received),
                 FirstDifference(heard.received, sent).constData());

        // A title comes with the first metadata block at or after its offset.
        QList<StationListener::Title> expected;
        if (metaInterval > 0) {
            // The offset is rounded up to a multiple of the interval, and is at least one
            // interval. At 417: block(0) = 417, block(30000) = 72 × 417 = 30024, block(60000) =
            // 144 × 417 = 60048. At 1000, 30000 stays 30000.
            const auto block = [&](qint64 offset) {
                return std::max<qint64>(1, (offset + metaInterval - 1) / metaInterval) *
                       metaInterval;
            };
            expected = {{block(0), "Artist A - Song One"},
                        {block(30000), "Artist B - Song Two"},
                        {block(60000), QString::fromUtf8("Artist \xC3\x87 - S\xC3\xB6ng Three")}};
        }
        // The fixture's log and the listener must agree with the expected list and so with each
        // other.
        QCOMPARE(Names(LoggedTitles(logs.filePath("connection-1.titles"))), Names(expected));
        QCOMPARE(Names(heard.titles), Names(expected));
    }

    void redirectsAreFollowedOnlyOnTheWeb_data() {
        QTest::addColumn<QString>("address"); // %1: the station's port
        QTest::addColumn<QString>("failure"); // empty: the stream plays

        QTest::newRow("to a path of the same server") << "http://127.0.0.1:%1/old"
                                                      << "";
        QTest::newRow("icy:// is plain HTTP") << "icy://127.0.0.1:%1/stream"
                                              << "";
        QTest::newRow("to a local file")
            << "http://127.0.0.1:%1/away"
            << "the station redirected to file:///etc/passwd, which is not a web address";
        QTest::newRow("round in a circle") << "http://127.0.0.1:%1/circle"
                                           << "the station redirected too many times";
    }
    void redirectsAreFollowedOnlyOnTheWeb() {
        QFETCH(QString, address);
        QFETCH(QString, failure);
        // /circle points to itself, so following it never ends until the source gives up.
        const LoopbackStation station({"--file", song_, "--rate", "16000", "--redirect",
                                       "/old=/stream", "--redirect", "/away=file:///etc/passwd",
                                       "--redirect", "/circle=/circle"});
        QVERIFY2(station.Port() > 0, qPrintable(station.Failure()));

        HttpStationSource source;
        const StationListener heard(source);
        source.Open(QUrl(address.arg(station.Port())));
        QTRY_VERIFY_WITH_TIMEOUT(heard.received.size() >= 1000 || !heard.failure.isEmpty(), kWait);
        QCOMPARE(heard.failure, failure);
        // A status of 0 means no answer was reported, so a refused redirect must not count as an
        // answer.
        QCOMPARE(heard.status, failure.isEmpty() ? 200 : 0);
        // Bytes must arrive exactly when the stream plays, and none at all on a failure.
        QCOMPARE(heard.received.isEmpty(), !failure.isEmpty());
    }

    void failuresComeInPlainWords_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("failure");
        QTest::newRow("no such stream")
            << "/missing" << true << "the server answered 404 Not Found";
        QTest::newRow("nobody listening")
            << "/stream" << false << "could not connect to the station: Connection refused";
    }
    void failuresComeInPlainWords() {
        QFETCH(QString, path);
        QFETCH(bool, listening);
        QFETCH(QString, failure);
        int port = 0;
        std::unique_ptr<LoopbackStation> station;
        if (listening) {
            station = std::make_unique<LoopbackStation>(QStringList{"--file", song_});
            port = station->Port();
            QVERIFY2(port > 0, qPrintable(station->Failure()));
        } else {
            QTcpServer closed; // a port just free, and nobody on it
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            // The server lives only in this branch, so the port stops listening before Open
            // connects.
            port = closed.serverPort();
        }
        HttpStationSource source;
        const StationListener heard(source);
        source.Open(QUrl(QString("http://127.0.0.1:%1%2").arg(port).arg(path)));
        QTRY_VERIFY_WITH_TIMEOUT(!heard.failure.isEmpty(), kWait);
        QCOMPARE(heard.failure, failure);
        // The failure must come before any answer was reported.
        QCOMPARE(heard.answers, 0);
    }

    void aDroppedConnectionFailsWithAllItsBytesAndAReconnectPlays() {
        QTemporaryDir logs;
        // The fixture drops the connection after 50000 bytes, with metadata every 8192, so the
        // drop falls between metadata blocks.
        const LoopbackStation station({"--file", song_, "--rate", "0", "--metaint", "8192",
                                       "--drop-after", "50000", "--log-dir", logs.path()});
        QVERIFY2(station.Port() > 0, qPrintable(station.Failure()));
        HttpStationSource source;
        StationListener heard(source);
        source.Open(QUrl(station.Address("/stream")));
        QTRY_VERIFY_WITH_TIMEOUT(!heard.failure.isEmpty(), kWait);
        QCOMPARE(heard.failure, QString("the server closed the connection"));
        // Every byte sent before the drop arrives before the failure does.
        QCOMPARE(heard.received.size(), 50000);
        QCOMPARE(heard.received, Read(logs.filePath("connection-1.bytes")));

        // The listener is cleared so that the checks below see only the second connection.
        heard.received.clear();
        heard.failure.clear();
        // The same source is opened again after its failure, without a new instance.
        source.Open(QUrl(station.Address("/stream")));
        // 60000 is past the 50000 the first connection carried before it was dropped.
        QTRY_VERIFY_WITH_TIMEOUT(heard.received.size() >= 60000 || !heard.failure.isEmpty(), kWait);
        source.Close();
        QCOMPARE(heard.failure, QString());
        // The second connection has its own log, and what arrived must be its start.
        QVERIFY(Read(logs.filePath("connection-2.bytes")).startsWith(heard.received));
    }
};

QTEST_GUILESS_MAIN(TestHttpStationSource)
#include "tst_httpstationsource.moc"
