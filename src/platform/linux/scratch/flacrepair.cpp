// A FLAC stream is "fLaC", metadata blocks with STREAMINFO first, then
// frames. Each frame starts with a sync code and a header guarded by a CRC-8
// and ends with a CRC-16 of the whole frame, so the last whole frame can be
// told from a torn one by its checksums alone.
#include "encodedscratchrepair.h"
#include "repairio.h"

#include <QtEndian>

#include <array>

namespace {

constexpr int kStreamInfoSize = 34;
constexpr int kBlockHeaderSize = 4;
// More than a few frames of the largest the encoder writes (4096 samples of
// 16-bit stereo without compression is 16 KiB).
constexpr qint64 kTail = 256 * 1024;
// The longest frame header: sync and codes (4), a 7-byte sample number, a
// 16-bit block size, a 16-bit sample rate and the CRC-8.
constexpr int kLongestHeader = 16;

const auto kCrc8Table = [] {
    std::array<quint8, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint8 crc = quint8(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = quint8((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
        table[i] = crc;
    }
    return table;
}();

const auto kCrc16Table = [] {
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = quint16(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = quint16((crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
        table[i] = crc;
    }
    return table;
}();

quint8 Crc8(const uchar* data, qint64 size) {
    quint8 crc = 0;
    for (qint64 i = 0; i < size; ++i)
        crc = kCrc8Table[crc ^ data[i]];
    return crc;
}

// Zero over a whole frame, its own CRC included.
quint16 Crc16(const uchar* data, qint64 size) {
    quint16 crc = 0;
    for (qint64 i = 0; i < size; ++i)
        crc = quint16((crc << 8) ^ kCrc16Table[(crc >> 8) ^ data[i]]);
    return crc;
}

struct StreamInfo {
    qint64 offset = 0; // of its 34 bytes in the file
    int maxBlockSize = 0;
    int samplesPerSecond = 0;
    quint64 samples = 0;
    qint64 audioStart = 0; // the first frame
};

std::optional<StreamInfo> ReadStreamInfo(int fd) {
    const QByteArray head = ReadAt(fd, 0, 4 + kBlockHeaderSize + kStreamInfoSize);
    if (head.size() < 4 + kBlockHeaderSize + kStreamInfoSize || !head.startsWith("fLaC") ||
        (head[4] & 0x7F) != 0 || qFromBigEndian<quint32>(head.constData() + 4) % 0x1000000 < 34)
        return std::nullopt;
    const auto* info = reinterpret_cast<const uchar*>(head.constData() + 8);
    StreamInfo stream;
    stream.offset = 8;
    stream.maxBlockSize = qFromBigEndian<quint16>(info + 2);
    stream.samplesPerSecond = int(qFromBigEndian<quint32>(info + 10) >> 12);
    stream.samples = (quint64(info[13] & 0x0F) << 32) | qFromBigEndian<quint32>(info + 14);
    if (stream.samplesPerSecond == 0)
        return std::nullopt;
    // The frames follow the block marked last.
    for (qint64 at = 4;;) {
        const QByteArray header = ReadAt(fd, at, kBlockHeaderSize);
        if (header.size() < kBlockHeaderSize)
            return std::nullopt;
        at += kBlockHeaderSize + (qFromBigEndian<quint32>(header.constData()) & 0xFFFFFF);
        if (header[0] & 0x80) {
            stream.audioStart = at;
            return stream;
        }
    }
}

struct FrameHeader {
    quint64 firstSample = 0; // this frame's first sample
    int blockSize = 0;
};

// The frame header at data[0], when its codes and CRC-8 are right.
std::optional<FrameHeader> ParseFrameHeader(const uchar* data, qint64 size, int fixedBlockSize) {
    if (size < 6 || data[0] != 0xFF || (data[1] & 0xFE) != 0xF8)
        return std::nullopt;
    const bool variable = data[1] & 1;
    const int sizeCode = data[2] >> 4;
    const int rateCode = data[2] & 0x0F;
    const int channelCode = data[3] >> 4;
    const int depthCode = (data[3] >> 1) & 7;
    if (sizeCode == 0 || rateCode == 15 || channelCode > 10 || depthCode == 3 || (data[3] & 1))
        return std::nullopt;
    // The frame or sample number, coded like UTF-8 up to 36 bits.
    int at = 4;
    int extra = 0;
    quint64 number = data[at];
    if (number >= 0x80) {
        while (extra < 7 && (data[at] & (0x40 >> extra)))
            ++extra;
        if (extra == 0 || extra == 7 || (!variable && extra > 5))
            return std::nullopt;
        number &= 0x3F >> extra;
    }
    ++at;
    for (int i = 0; i < extra; ++i, ++at) {
        if (at >= size || (data[at] & 0xC0) != 0x80)
            return std::nullopt;
        number = (number << 6) | (data[at] & 0x3F);
    }
    FrameHeader frame;
    if (sizeCode == 1)
        frame.blockSize = 192;
    else if (sizeCode <= 5)
        frame.blockSize = 576 << (sizeCode - 2);
    else if (sizeCode >= 8)
        frame.blockSize = 256 << (sizeCode - 8);
    const int sizeBytes = sizeCode == 6 ? 1 : sizeCode == 7 ? 2 : 0;
    const int rateBytes = rateCode == 12 ? 1 : (rateCode == 13 || rateCode == 14) ? 2 : 0;
    if (at + sizeBytes + rateBytes >= size)
        return std::nullopt;
    if (sizeBytes == 1)
        frame.blockSize = data[at] + 1;
    else if (sizeBytes == 2)
        frame.blockSize = qFromBigEndian<quint16>(data + at) + 1;
    at += sizeBytes + rateBytes;
    if (Crc8(data, at) != data[at])
        return std::nullopt;
    frame.firstSample = variable ? number : number * quint64(fixedBlockSize);
    return frame;
}

} // namespace

// Frames are found from the end: the last header whose frame runs to a later
// header, or to the end of the file, with a CRC-16 that holds.
std::optional<qint64> RepairFlacFile(int fd, RepairMode mode) {
    const std::optional<StreamInfo> stream = ReadStreamInfo(fd);
    const qint64 size = FileSize(fd);
    if (!stream || size < stream->audioStart)
        return std::nullopt;
    const qint64 from = std::max(stream->audioStart, size - kTail);
    const QByteArray tail = ReadAt(fd, from, size - from);
    if (tail.size() != size - from)
        return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(tail.constData());
    // Zeros at the end (blocks a power cut left unwritten) are no frame, yet
    // would keep the CRC-16 of the frame before them true.
    qint64 length = tail.size();
    while (length > 0 && data[length - 1] == 0)
        --length;

    QList<qint64> starts;
    QList<FrameHeader> headers;
    for (qint64 at = 0; at + 1 < length; ++at) {
        if (data[at] != 0xFF)
            continue;
        const qint64 room = std::min<qint64>(kLongestHeader, length - at);
        if (const auto header = ParseFrameHeader(data + at, room, stream->maxBlockSize)) {
            starts.append(at);
            headers.append(*header);
        }
    }
    qint64 end = -1; // of the last whole frame, in the tail
    quint64 samples = 0;
    for (qsizetype i = starts.size() - 1; i >= 0 && end < 0; --i) {
        for (qsizetype next = i + 1; next <= starts.size(); ++next) {
            const qint64 frameEnd = next < starts.size() ? starts[next] : length;
            if (Crc16(data + starts[i], frameEnd - starts[i]) == 0) {
                end = frameEnd;
                samples = headers[i].firstSample + quint64(headers[i].blockSize);
                break;
            }
        }
    }
    if (end < 0) {
        // No whole frame: the file holds none unless the tail missed them.
        if (from != stream->audioStart)
            return std::nullopt;
        end = 0;
    }
    if (mode == RepairMode::EndTheStream && !CutAt(fd, from + end))
        return std::nullopt;
    if (samples != stream->samples) {
        // The 36-bit count shares its first byte with the sample depth.
        QByteArray count = ReadAt(fd, stream->offset + 13, 5);
        if (count.size() != 5)
            return std::nullopt;
        count[0] = char((uchar(count[0]) & 0xF0) | ((samples >> 32) & 0x0F));
        qToBigEndian<quint32>(quint32(samples), count.data() + 1);
        if (!WriteAt(fd, stream->offset + 13, count))
            return std::nullopt;
    }
    return qint64(samples * 1000 / quint64(stream->samplesPerSecond));
}
