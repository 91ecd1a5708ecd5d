// Frame and page lengths from their headers, and the scanner that cuts a
// station's bytes into them whatever the pieces they arrive in.
#include "core/station/framelength.h"
#include "core/station/framescanner.h"
#include "streambytes.h"

#include <QTest>

using namespace streambytes;

namespace {

// One piece the scanner hands on: its stream offset and size, whether it is a frame or bytes lying
// between frames, and whether it begins an Ogg chain; rows that give three values leave chainStart
// false.
struct Cut {
    qint64 offset;
    qint64 size;
    bool frame;
    bool chainStart;
    // Comparing all four fields lets QCOMPARE check whole lists in the reconnection test.
    bool operator==(const Cut&) const = default;
};

} // namespace

// Declared so that QFETCH can carry the codec and the expected cuts through the data table.
Q_DECLARE_METATYPE(StreamCodec)
Q_DECLARE_METATYPE(QList<Cut>)

namespace {

// Lists compared as text, so that a failure shows them.
QStringList Text(const QList<Cut>& cuts) {
    // Each cut becomes text such as "834+7 between" or "0+47 chain", so that a failed QCOMPARE
    // prints readable lists.
    QStringList text;
    for (const Cut& cut : cuts)
        text << QStringLiteral("%1+%2%3%4")
                    .arg(cut.offset)
                    .arg(cut.size)
                    .arg(cut.frame ? "" : " between")
                    .arg(cut.chainStart ? " chain" : "");
    return text;
}

} // namespace

class FrameScannerTest : public QObject {
    Q_OBJECT

  private slots:
    // The length functions return the byte length for a valid header, -1 for a header that cannot
    // be valid, and 0 when too few bytes have been given to tell.
    void headersGiveTheirFrameLengths_data() {
        QTest::addColumn<StreamCodec>("codec");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("length");
        // The 64 zero bytes after each header make sure a result of 0 cannot come from a short
        // buffer.
        const auto header = [](std::initializer_list<int> bytes) {
            QByteArray out;
            for (int b : bytes)
                out.append(char(b));
            return out + QByteArray(64, '\0');
        };
        // By the MPEG standard, 0xFB is MPEG-1 layer III without CRC and 0x90 selects 128 kbit/s
        // and 44.1 kHz: 144 × 128000 / 44100 = 417.96, truncated to 417.
        QTest::newRow("MPEG-1 layer III 128k 44.1k")
            << StreamCodec::Mpeg << header({0xFF, 0xFB, 0x90, 0x44}) << qint64(417);
        // 0x92 sets the padding bit, which adds one byte: 418.
        QTest::newRow("the same padded")
            << StreamCodec::Mpeg << header({0xFF, 0xFB, 0x92, 0x44}) << qint64(418);
        // 0xE4 selects 320 kbit/s at 48 kHz: 144 × 320000 / 48000 = 960.
        QTest::newRow("MPEG-1 layer III 320k 48k")
            << StreamCodec::Mpeg << header({0xFF, 0xFB, 0xE4, 0x44}) << qint64(960);
        // 0xFD is layer II, and 0xA4 selects 192 kbit/s at 48 kHz: 144 × 192000 / 48000 = 576.
        QTest::newRow("MPEG-1 layer II 192k 48k")
            << StreamCodec::Mpeg << header({0xFF, 0xFD, 0xA4, 0x44}) << qint64(576);
        QTest::newRow("MPEG-1 layer I 32k 44.1k counts slots")
            << StreamCodec::Mpeg << header({0xFF, 0xFF, 0x10, 0x44}) << qint64(32);
        // In MPEG-2 layer III the factor is 72: 72 × 64000 / 24000 = 192.
        QTest::newRow("MPEG-2 layer III 64k 24k")
            << StreamCodec::Mpeg << header({0xFF, 0xF3, 0x84, 0x44}) << qint64(192);
        // In MPEG-2.5 layer III at 8 kbit/s and 8 kHz: 72 × 8000 / 8000 = 72.
        QTest::newRow("MPEG-2.5 layer III 8k 8k")
            << StreamCodec::Mpeg << header({0xFF, 0xE3, 0x18, 0x44}) << qint64(72);
        // Bitrate index 0 means free format, whose frame length the header does not give.
        QTest::newRow("free format is unknown")
            << StreamCodec::Mpeg << header({0xFF, 0xFB, 0x00, 0x44}) << qint64(-1);
        // 0xEB carries the reserved version bits 01.
        QTest::newRow("reserved version")
            << StreamCodec::Mpeg << header({0xFF, 0xEB, 0x90, 0x44}) << qint64(-1);
        // 0x9C carries sample rate index 3, which is reserved.
        QTest::newRow("reserved rate")
            << StreamCodec::Mpeg << header({0xFF, 0xFB, 0x9C, 0x44}) << qint64(-1);
        QTest::newRow("MPEG header not whole")
            << StreamCodec::Mpeg << QByteArray("\xFF\xFB", 2) << qint64(0);
        QTest::newRow("ADTS") << StreamCodec::Aac << Adts(371) << qint64(371);
        // Protection bit 0 means a 9-byte header with CRC, but the 13 length bits here read 8, so
        // the frame would be shorter than its own header.
        QTest::newRow("ADTS with CRC shorter than its header")
            << StreamCodec::Aac << header({0xFF, 0xF0, 0x50, 0x80, 0x01, 0x1F, 0xFC}) << qint64(-1);
        QTest::newRow("ADTS header not whole")
            << StreamCodec::Aac << QByteArray("\xFF\xF1\x50", 3) << qint64(0);
        // 600 body bytes are laced as 255, 255 and 90, so a 27-byte page header is followed by
        // three lacing bytes.
        QTest::newRow("Ogg page") << StreamCodec::Vorbis << OggPage(0, QByteArray(600, 'x'))
                                  << qint64(27 + 3 + 600);
        // A segment of exactly 255 would continue its packet, so a 0 lacing value ends it: 255 and
        // 0, two lacing bytes.
        QTest::newRow("Ogg page of 255-byte packet ends on a 0 lacing")
            << StreamCodec::Vorbis << OggPage(0, QByteArray(255, 'x')) << qint64(27 + 2 + 255);
        // 28 bytes hold the header and only one of the three lacing bytes, so the length cannot be
        // known yet.
        QTest::newRow("Ogg segment table not whole")
            << StreamCodec::Vorbis << OggPage(0, QByteArray(600, 'x')).left(28) << qint64(0);
        QTest::newRow("not Ogg") << StreamCodec::Vorbis << QByteArray("OggT\0", 5) << qint64(-1);
    }
    void headersGiveTheirFrameLengths() {
        QFETCH(StreamCodec, codec);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, length);
        const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
        // Vorbis and every other codec than MPEG or AAC go to the Ogg page reader.
        const qint64 found = codec == StreamCodec::Mpeg  ? MpegFrameLength(data, bytes.size())
                             : codec == StreamCodec::Aac ? AdtsFrameLength(data, bytes.size())
                                                         : OggPageLength(data, bytes.size());
        QCOMPARE(found, length);
    }

    void streamsAreCutIntoWholeFramesInAnyPieces_data() {
        QTest::addColumn<StreamCodec>("codec");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<Cut>>("cuts");
        const QByteArray a = Mp3Frame(false, 'a');
        const QByteArray b = Mp3Frame(true, 'b');
        // An ID3 tag: 10-byte header whose size field says 5, then those 5 bytes, 15 bytes in all.
        const QByteArray id3 = QByteArray("ID3\x04\0\0\0\0\0\x05", 10) + "xxxxx";
        QTest::newRow("MPEG frames")
            << StreamCodec::Mpeg << a + b + a
            << QList<Cut>{{0, 417, true}, {417, 418, true}, {835, 417, true}};
        // The 15-byte tag and the last 100 bytes of a frame come before the first whole frame,
        // which therefore starts at 115; none of them is handed on.
        QTest::newRow("a tag and a torn frame before the first are dropped")
            << StreamCodec::Mpeg << id3 + b.right(100) + a + a
            << QList<Cut>{{115, 417, true}, {532, 417, true}};
        // The 7 bytes "\xFF\xFB\xF0junk" look like a sync, but bitrate index 15 is invalid, so
        // they are handed on as bytes between frames at 834 and the scanner syncs again at 841.
        QTest::newRow("garbage between frames is kept, and sync found again")
            << StreamCodec::Mpeg << a + a + "\xFF\xFB\xF0junk" + a + a
            << QList<Cut>{{0, 417, true},
                          {417, 417, true},
                          {834, 7, false},
                          {841, 417, true},
                          {1258, 417, true}};
        QTest::newRow("a frame torn by the end is not handed on")
            << StreamCodec::Mpeg << a + a + a.left(200)
            << QList<Cut>{{0, 417, true}, {417, 417, true}};
        // A frame of only 9 bytes still counts as a frame, and the 2 bytes "zz" come out between
        // frames at 309.
        QTest::newRow("ADTS frames")
            << StreamCodec::Aac << Adts(300) + Adts(9) + "zz" + Adts(300) + Adts(300)
            << QList<Cut>{{0, 300, true},
                          {300, 9, true},
                          {309, 2, false},
                          {311, 300, true},
                          {611, 300, true}};
        const QByteArray head = OpusHead();
        const QByteArray audio = OggPage(0, QByteArray(700, 'o'));
        // A BOS page that follows a non-BOS page starts a chain; a BOS page right after another
        // BOS page (serial 9 after 8) belongs to the same chain start and is not marked.
        QTest::newRow("Ogg chains begin at a BOS page after others")
            << StreamCodec::Opus << head + audio + OpusHead(8) + OpusHead(9) + audio
            << QList<Cut>{{0, head.size(), true, true},
                          {head.size(), audio.size(), true, false},
                          {head.size() + audio.size(), head.size(), true, true},
                          {2 * head.size() + audio.size(), head.size(), true, false},
                          {3 * head.size() + audio.size(), audio.size(), true, false}};
    }
    void streamsAreCutIntoWholeFramesInAnyPieces() {
        QFETCH(StreamCodec, codec);
        QFETCH(QByteArray, stream);
        QFETCH(QList<Cut>, cuts);
        // 418 is one byte more than an unpadded frame, so most frames straddle two feeds; 1 and 7
        // tear every header.
        for (const qint64 piece : {qint64(1), qint64(7), qint64(418), stream.size()}) {
            FrameScanner scanner(codec);
            // Offsets count from this call; the reconnection test shows they restart at 0.
            scanner.StartConnection();
            QList<Cut> found;
            QByteArray joined;
            for (qint64 at = 0; at < stream.size(); at += piece)
                scanner.Feed(stream.constData() + at, std::min(piece, stream.size() - at),
                             [&](const FrameScanner::Piece& p) {
                                 // Bytes between frames may come in pieces.
                                 if (!p.frame && !found.isEmpty() && !found.back().frame &&
                                     found.back().offset + found.back().size == p.offset)
                                     found.back().size += p.size;
                                 else
                                     found.append({p.offset, p.size, p.frame, p.chainStart});
                                 joined.append(p.data, p.size);
                             });
            QCOMPARE(Text(found), Text(cuts));
            // Every byte handed on is the stream's own, at its offset.
            QCOMPARE(joined, stream.mid(cuts.first().offset, joined.size()));
        }
    }

    // After StartConnection the 100 torn bytes from the first connection are dropped, and the 4
    // junk bytes before the first frame of the second are not handed on at all, so its frames
    // appear at 4 and 421.
    void aNewConnectionCountsFromZeroAndDropsWhatWasTorn() {
        FrameScanner scanner(StreamCodec::Mpeg);
        QList<Cut> found;
        const auto take = [&](const FrameScanner::Piece& p) {
            found.append({p.offset, p.size, p.frame, false});
        };
        const QByteArray frame = Mp3Frame();
        const QByteArray first = frame + frame + frame.left(100);
        scanner.Feed(first.constData(), first.size(), take);
        scanner.StartConnection();
        const QByteArray second = "junk" + frame + frame;
        scanner.Feed(second.constData(), second.size(), take);
        QCOMPARE(found,
                 (QList<Cut>{{0, 417, true}, {417, 417, true}, {4, 417, true}, {421, 417, true}}));
    }
};

QTEST_APPLESS_MAIN(FrameScannerTest)
#include "tst_framescanner.moc"
