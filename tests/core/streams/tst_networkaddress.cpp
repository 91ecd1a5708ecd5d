// Which addresses a playlist from the network may lead to.
#include "core/streams/networkaddress.h"

#include <QTest>

class TestNetworkAddress : public QObject {
    Q_OBJECT

  private slots:
    // Rows pair an address with whether IsNetworkAddress must accept it; the rule the rows express
    // is a remote streaming scheme, in any letter case, followed by "//" and a non-empty host.
    void onlyRemoteStreamSchemesWithAHostAreNetworkAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("network");
        // Scheme case varies on purpose, and user info or a port around the host does not stop an
        // address from counting.
        const QStringList remote{"http://radio.example/live.mp3", "HTTPS://radio.example/live",
                                 "HtTp://127.0.0.1:8000/",        "icy://radio.example:8000/",
                                 "ICYX://radio.example/",         "rtsp://radio.example/stream",
                                 "rtspt://radio.example/stream",  "rtspu://radio.example/stream",
                                 "rtsps://radio.example/stream",  "mms://radio.example/stream",
                                 "mmsh://radio.example/stream",   "mmst://radio.example/stream",
                                 "MMSU://radio.example/stream",   "http://user@radio.example/live"};
        for (const QString& address : remote)
            QTest::newRow(qPrintable(address)) << address << true;
        // Refused: file-like and descriptor schemes, raw socket schemes, other schemes, bare paths
        // and names, scheme forms without a host or without the two slashes, a lookalike scheme, a
        // leading space and the empty string.
        const QStringList local{"file:///etc/passwd",
                                "FILE:///etc/passwd",
                                "file://localhost/etc/passwd",
                                "pushfile:///etc/passwd",
                                "splitfile:///etc/passwd",
                                "fd://0",
                                "udp://127.0.0.1:5704",
                                "tcp://radio.example:80",
                                "rtp://radio.example:5004",
                                "appsrc://",
                                "smb://server/share/a.mp3",
                                "/etc/passwd",
                                "a440.wav",
                                "http:/etc/passwd",
                                "http:radio.example/live",
                                "http://",
                                "http://:80/live",
                                "http:///etc/passwd",
                                "httpx://radio.example/",
                                " http://radio.example/",
                                ""};
        // The prefix marks refused rows in the test output; the empty address would otherwise get
        // an empty row name.
        for (const QString& address : local)
            QTest::newRow(qPrintable("local: " + address)) << address << false;
    }

    void onlyRemoteStreamSchemesWithAHostAreNetworkAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, network);
        QCOMPARE(IsNetworkAddress(address), network);
    }
};

// QTEST_MAIN builds an application object before any slot runs.
QTEST_MAIN(TestNetworkAddress)
#include "tst_networkaddress.moc"
