// What a station sends a listener that asked for titles, taken apart into
// the stream's own bytes and its titles, however the network cuts it up.
#include "core/station/icydemux.h"

#include <QTest>

using Titles = QList<IcyDemux::Title>;
Q_DECLARE_METATYPE(IcyDemux::Title)

namespace {

// Stream bytes that tell where they are, so a byte lost or left in shows.
QByteArray Stream(int size) {
    QByteArray stream(size, '\0');
    for (int i = 0; i < size; ++i)
        stream[i] = char(i * 7 + i / 251);
    return stream;
}

// One metadata block as a server sends it: its length byte, the text padded
// with NULs to a multiple of 16; an empty text is a block of length 0.
QByteArray Block(const QByteArray& text) {
    QByteArray padded = text;
    padded.append(QByteArray((16 - text.size() % 16) % 16, '\0'));
    return char(padded.size() / 16) + padded;
}

// The stream with the nth block after the nth interval; intervals past the
// blocks given get empty ones.
QByteArray Interleaved(const QByteArray& stream, int interval, const QList<QByteArray>& blocks) {
    if (interval == 0)
        return stream;
    QByteArray out;
    int block = 0;
    for (qsizetype at = 0; at < stream.size(); at += interval) {
        out += stream.mid(at, interval);
        if (at + interval <= stream.size())
            out += Block(block < blocks.size() ? blocks[block++] : QByteArray());
    }
    return out;
}

QString Name(const QList<IcyDemux::Title>& titles) {
    QStringList names;
    for (const IcyDemux::Title& title : titles)
        names << QString("%1:%2").arg(title.offset).arg(title.text);
    return names.join(" | ");
}

} // namespace

class TestIcyDemux : public QObject {
    Q_OBJECT

  private slots:
    void streamAndTitlesComeApartInAnyPieces_data() {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("streamSize");
        QTest::addColumn<QList<QByteArray>>("blocks");
        QTest::addColumn<Titles>("titles");

        const QByteArray latin1Name("StreamTitle='Bj\xF6rk - J\xF3ga';");
        const QByteArray longest = "StreamTitle='" + QByteArray(255 * 16 - 15, 'x') + "';";

        QTest::newRow("no titles asked: all stream")
            << 0 << 1000 << QList<QByteArray>{} << Titles{};
        QTest::newRow("title after the first interval, other fields ignored")
            << 16 << 40 << QList<QByteArray>{"StreamTitle='A - One';StreamUrl='http://x/';"}
            << Titles{{16, "A - One"}};
        QTest::newRow("titles at their intervals, empty blocks between")
            << 10 << 45 << QList<QByteArray>{"StreamTitle='A';", "", "StreamTitle='B';"}
            << Titles{{10, "A"}, {30, "B"}};
        QTest::newRow("apostrophes inside a title")
            << 100 << 150 << QList<QByteArray>{"StreamTitle='Guns N' Roses - Don't Cry';"}
            << Titles{{100, "Guns N' Roses - Don't Cry"}};
        QTest::newRow("UTF-8") << 8 << 8
                               << QList<QByteArray>{QByteArray("StreamTitle='Bj\xC3\xB6rk';")}
                               << Titles{{8, QString::fromUtf8("Bj\xC3\xB6rk")}};
        QTest::newRow("Latin-1 where UTF-8 is invalid")
            << 8 << 8 << QList<QByteArray>{latin1Name}
            << Titles{{8, QString::fromUtf8("Bj\xC3\xB6rk - J\xC3\xB3ga")}};
        QTest::newRow("trimmed") << 5 << 5 << QList<QByteArray>{"StreamTitle='  A - B \t';"}
                                 << Titles{{5, "A - B"}};
        QTest::newRow("no ';' after the last quote")
            << 5 << 5 << QList<QByteArray>{"StreamTitle='A - B'"} << Titles{{5, "A - B"}};
        QTest::newRow("an empty title is a title")
            << 5 << 5 << QList<QByteArray>{"StreamTitle='';"} << Titles{{5, ""}};
        QTest::newRow("a block without StreamTitle gives none")
            << 5 << 12 << QList<QByteArray>{"StreamUrl='http://x/';"} << Titles{};
        QTest::newRow("StreamTitle= inside another field is no title")
            << 5 << 12 << QList<QByteArray>{"StreamUrl='StreamTitle=';"} << Titles{};
        QTest::newRow("the largest block a length byte allows")
            << 3000 << 6001 << QList<QByteArray>{longest}
            << Titles{{3000, QString(255 * 16 - 15, 'x')}};
    }
    void streamAndTitlesComeApartInAnyPieces() {
        QFETCH(int, interval);
        QFETCH(int, streamSize);
        QFETCH(QList<QByteArray>, blocks);
        QFETCH(Titles, titles);
        const QByteArray stream = Stream(streamSize);
        const QByteArray sent = Interleaved(stream, interval, blocks);

        for (const int piece : {1, 3, 17, 4097, int(sent.size())}) {
            IcyDemux demux(interval);
            QByteArray received;
            Titles found;
            for (qsizetype at = 0; at < sent.size(); at += piece) {
                const IcyDemux::Output out = demux.Feed(QByteArrayView(sent).sliced(at).first(
                    std::min<qsizetype>(piece, sent.size() - at)));
                // A title's offset lies within what came before it and this.
                for (const IcyDemux::Title& title : out.titles)
                    QVERIFY(title.offset >= received.size() &&
                            title.offset <= received.size() + out.stream.size());
                received += out.stream;
                found += out.titles;
            }
            QCOMPARE(received, stream);
            QCOMPARE(demux.StreamBytes(), stream.size());
            QCOMPARE(Name(found), Name(titles));
        }
    }
};

QTEST_APPLESS_MAIN(TestIcyDemux)
#include "tst_icydemux.moc"
