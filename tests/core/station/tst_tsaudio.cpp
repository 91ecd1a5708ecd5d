// The audio of an MPEG transport stream, as HLS stations send it, without
// the packets and PES headers around it, and running on across segments.
#include "core/station/tsaudio.h"

#include <QTest>

Q_DECLARE_METATYPE(TsAudio::Codec)

namespace {

constexpr int kPmtPid = 0x1000;

// One 188-byte packet; a short payload is padded with adaptation stuffing,
// as muxers end a PES.
QByteArray Packet(int pid, bool unitStart, const QByteArray& payload, int counter = 0) {
    Q_ASSERT(payload.size() <= 184);
    QByteArray packet;
    packet += char(0x47);
    packet += char((unitStart ? 0x40 : 0) | (pid >> 8));
    packet += char(pid & 0xFF);
    const int stuffing = 184 - int(payload.size());
    if (stuffing == 0) {
        packet += char(0x10 | (counter & 0xF));
    } else {
        packet += char(0x30 | (counter & 0xF));
        packet += char(stuffing - 1); // adaptation field length
        if (stuffing > 1)
            packet += char(0x00) + QByteArray(stuffing - 2, char(0xFF));
    }
    return packet + payload;
}

// A PSI table in its packet: pointer field, the section, a CRC this reader
// does not check, then 0xFF to the end.
QByteArray Table(int pid, int tableId, const QByteArray& body) {
    QByteArray section;
    section += char(tableId);
    const int length = int(body.size()) + 4;
    section += char(0xB0 | (length >> 8));
    section += char(length & 0xFF);
    section += body + QByteArray(4, '\0');
    QByteArray payload = char(0) + section;
    return Packet(pid, true, payload + QByteArray(184 - payload.size(), char(0xFF)));
}

QByteArray Pat() {
    // Transport stream id, version, section numbers; then program 1's map.
    const QByteArray body = QByteArray::fromHex("0001c10000") + QByteArray::fromHex("0001") +
                            char(0xE0 | (kPmtPid >> 8)) + char(kPmtPid & 0xFF);
    return Table(0, 0x00, body);
}

// A program map of (stream type, PID) pairs, in order.
QByteArray Pmt(const QList<std::pair<int, int>>& streams) {
    QByteArray body = QByteArray::fromHex("0001c10000") + QByteArray::fromHex("e100f000");
    for (const auto& [type, pid] : streams)
        body += QByteArray(1, char(type)) + char(0xE0 | (pid >> 8)) + char(pid & 0xFF) +
                QByteArray::fromHex("f000");
    return Table(kPmtPid, 0x02, body);
}

// A PES with a timestamp, cut into packets of `pid`.
QByteArray Pes(int pid, const QByteArray& es, int& counter) {
    QByteArray pes = QByteArray::fromHex("000001c0") + char(0) + char(0) +
                     QByteArray::fromHex("808005") + QByteArray::fromHex("2100010001") + es;
    QByteArray packets;
    for (qsizetype at = 0; at < pes.size(); at += 184)
        packets += Packet(pid, at == 0, pes.mid(at, 184), counter++);
    return packets;
}

QByteArray Sound(int size, char seed) {
    QByteArray sound(size, '\0');
    for (int i = 0; i < size; ++i)
        sound[i] = char(seed + i * 13 + i / 256);
    return sound;
}

} // namespace

class TestTsAudio : public QObject {
    Q_OBJECT

  private slots:
    void audioComesOutAloneInAnyPieces_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("audio");
        QTest::addColumn<TsAudio::Codec>("codec");

        const QByteArray a = Sound(500, 1), b = Sound(184 - 14, 2), c = Sound(1000, 3);
        int counter = 0;
        const QByteArray aac = Pat() + Pmt({{0x0F, 0x101}});
        QTest::newRow("ADTS over several packets, and a PES that fills its packets exactly")
            << aac + Pes(0x101, a, counter) + Pes(0x101, b, counter) << a + b
            << TsAudio::Codec::Aac;
        QTest::newRow("MPEG audio") << Pat() + Pmt({{0x03, 0x101}}) + Pes(0x101, c, counter) << c
                                    << TsAudio::Codec::MpegAudio;
        QTest::newRow("the first audio stream; timed metadata and a second one left out")
            << Pat() + Pmt({{0x15, 0x102}, {0x0F, 0x101}, {0x04, 0x103}}) +
                   Pes(0x102, Sound(300, 4), counter) + Pes(0x101, a, counter) +
                   Pes(0x103, c, counter) + Pes(0x101, c, counter)
            << a + c << TsAudio::Codec::Aac;
        QTest::newRow("the middle of a PES before the first start is left out")
            << aac + Pes(0x101, c, counter).sliced(188) + Pes(0x101, a, counter) << a
            << TsAudio::Codec::Aac;
        QTest::newRow("no program map: no audio")
            << Pat() + Pes(0x101, a, counter) << QByteArray() << TsAudio::Codec::Unknown;
        QTest::newRow("sync found again after junk")
            << QByteArray("junk") + aac + Pes(0x101, a, counter) << a << TsAudio::Codec::Aac;
        QTest::newRow("segment after segment, each with its tables")
            << aac + Pes(0x101, a, counter) + aac + Pes(0x101, c, counter) << a + c
            << TsAudio::Codec::Aac;
    }
    void audioComesOutAloneInAnyPieces() {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, audio);
        QFETCH(TsAudio::Codec, codec);
        for (const qsizetype piece :
             {qsizetype(1), qsizetype(100), qsizetype(188), stream.size()}) {
            TsAudio ts;
            QByteArray out;
            for (qsizetype at = 0; at < stream.size(); at += piece)
                out +=
                    ts.Feed(QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at)));
            QCOMPARE(out, audio);
            QCOMPARE(ts.codec(), codec);
        }
    }
};

QTEST_APPLESS_MAIN(TestTsAudio)
#include "tst_tsaudio.moc"
