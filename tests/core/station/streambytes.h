#pragma once

// Small hand-made frames and pages of the stream formats stations send,
// with bodies of a recognisable filler.
#include <QByteArray>
#include <QList>

namespace streambytes {

// An MPEG audio frame from its first three header bytes; its length is
// what the header says (given, so that a wrong formula shows).
inline QByteArray Mpeg(uchar b1, uchar b2, qint64 length, char fill = 'm') {
    QByteArray frame(length, fill);
    frame[0] = char(0xFF);
    frame[1] = char(b1);
    frame[2] = char(b2);
    frame[3] = char(0x44);
    return frame;
}
// MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417 bytes, 418 padded.
inline QByteArray Mp3Frame(bool padded = false, char fill = 'm') {
    return Mpeg(0xFB, padded ? 0x92 : 0x90, padded ? 418 : 417, fill);
}

// An ADTS frame without CRC, `length` bytes long, 44.1 kHz stereo.
inline QByteArray Adts(qint64 length, char fill = 'a') {
    QByteArray frame(length, fill);
    const uchar header[7] = {0xFF,
                             0xF1,
                             uchar((1 << 6) | (4 << 2)),
                             uchar((2 << 6) | ((length >> 11) & 3)),
                             uchar((length >> 3) & 0xFF),
                             uchar(((length & 7) << 5) | 0x1F),
                             0xFC};
    for (int i = 0; i < 7; ++i)
        frame[i] = char(header[i]);
    return frame;
}

// An Ogg page (no CRC: nothing here checks it) holding `body` as packets
// of the given sizes; flags 0x02: the first page of a stream.
inline QByteArray OggPage(uchar flags, const QByteArray& body, qint64 granule = 1000,
                          quint32 serial = 7) {
    QByteArray lacing;
    qint64 left = body.size();
    do {
        const qint64 segment = std::min<qint64>(left, 255);
        lacing.append(char(segment));
        left -= segment;
    } while (left > 0 || lacing.back() == char(255));
    QByteArray page("OggS", 4);
    page.append('\0');
    page.append(char(flags));
    for (int i = 0; i < 8; ++i)
        page.append(char((granule >> (8 * i)) & 0xFF));
    for (int i = 0; i < 4; ++i)
        page.append(char((serial >> (8 * i)) & 0xFF));
    page.append(QByteArray(8, '\0')); // sequence, CRC
    page.append(char(lacing.size()));
    return page + lacing + body;
}

// A Vorbis comment block: vendor, then "KEY=value" comments.
inline QByteArray Comments(const QList<QByteArray>& comments) {
    const auto le32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = char((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    QByteArray block = le32(4) + "test" + le32(quint32(comments.size()));
    for (const QByteArray& comment : comments)
        block += le32(quint32(comment.size())) + comment;
    return block;
}

// The first page of an Opus stream.
inline QByteArray OpusHead(quint32 serial = 7) {
    QByteArray head("OpusHead\x01\x02\x38\x01\x80\xBB\x00\x00\x00\x00\x00", 19);
    return OggPage(0x02, head, 0, serial);
}

} // namespace streambytes
