// Bodies in HTTP/1.1 chunks, which some stations send to every listener.
#include "core/station/chunkeddecoder.h"

#include <QTest>

// Each row is fed to a fresh decoder in pieces of several sizes, so that a chunk size line, a
// chunk's data or its line end torn between two Feed calls must still give the same body and the
// same end state.
class TestChunkedDecoder : public QObject {
    Q_OBJECT

  private slots:
    // Columns: the bytes as received, the body the decoder must hand out in total, whether it saw
    // the last chunk, and whether it gave up.
    void bodiesComeOutWholeInAnyPieces_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("failed");

        // Hex 5 and 7 give the 12 bytes of "hello, world"; the zero-size chunk and the blank line
        // after it end the body, so finished is true.
        QTest::newRow("chunks and the last one")
            << QByteArray("5\r\nhello\r\n7\r\n, world\r\n0\r\n\r\n") << QByteArray("hello, world")
            << true << false;
        // Hex "A" is 10, the length of "abcdefghij"; the ";name=x" extension after the size is
        // passed over, and the trailer line before the blank line is not part of the body.
        QTest::newRow("upper-case hex, extensions, trailers, bare line feeds")
            << QByteArray("A;name=x\nabcdefghij\n0\nExpires: never\n\n") << QByteArray("abcdefghij")
            << true << false;
        // The last chunk announces 2 bytes but only "h" has come, so that byte is handed out at
        // once while the decoder is neither finished nor failed.
        QTest::newRow("a live stream: no last chunk yet")
            << QByteArray("3\r\nabc\r\n4\r\ndefg\r\n2\r\nh") << QByteArray("abcdefgh") << false
            << false;
        // The "abc" decoded before the bad size line stays handed out; "xyz" after it never
        // appears.
        QTest::newRow("no hex size")
            << QByteArray("3\r\nabc\r\nzz\r\nxyz") << QByteArray("abc") << false << true;
        QTest::newRow("chunk longer than its size")
            << QByteArray("3\r\nabcd\r\n") << QByteArray("abc") << false << true;
        // Sixteen hex digits; the row expects a failure before any body byte, with "abc" never
        // handed out.
        QTest::newRow("a size that would overflow")
            << QByteArray("1000000000000000\r\nabc") << QByteArray() << false << true;
        // 5000 digits with no line end must fail rather than wait forever, and nothing is handed
        // out.
        QTest::newRow("a size line that never ends")
            << QByteArray(5000, '1') << QByteArray() << false << true;
    }
    void bodiesComeOutWholeInAnyPieces() {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, body);
        QFETCH(bool, finished);
        QFETCH(bool, failed);
        // Piece sizes 1, 2, 5 and the whole input; the last slice of a row is shorter when the
        // size does not divide evenly, for example 12 bytes in pieces of 5 go as 5, 5 and 2.
        for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(5), sent.size()}) {
            ChunkedDecoder decoder;
            QByteArray out;
            for (qsizetype at = 0; at < sent.size(); at += piece)
                out += decoder.Feed(
                    QByteArrayView(sent).sliced(at, std::min(piece, sent.size() - at)));
            QCOMPARE(out, body);
            QCOMPARE(decoder.finished(), finished);
            QCOMPARE(decoder.failed(), failed);
        }
    }
};

// No QCoreApplication is created, since the decoder is used without an event loop.
QTEST_APPLESS_MAIN(TestChunkedDecoder)
#include "tst_chunkeddecoder.moc"
