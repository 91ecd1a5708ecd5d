// An Ogg stream is a row of pages, each with a header that holds a CRC-32 of
// the whole page and the granule position (the sound's end, in samples) of
// the last packet that ends on it. The last whole page tells the length; a
// torn one after it is cut off, and the end-of-stream flag goes on the last.
// A station's Ogg may hold chains of streams one after the other, and its
// first may begin in the middle of a song, its granules far from zero. Pages
// are measured by the parser that cut the station's stream into them
// (core/station/framelength.h).
#include "encodedscratchrepair.h"
#include "repairio.h"

#include "core/station/framelength.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace {

constexpr int kPageHeaderSize = 27;
constexpr int kLargestPage = kPageHeaderSize + 255 + 255 * 255;
// Two of the largest pages: the last whole page is always in it.
constexpr qint64 kTail = 2 * kLargestPage;
constexpr uchar kLastPage = 0x04;
// A stream whose first sound page ends this late was joined in the middle:
// no page of ours holds that much.
constexpr qint64 kJoinedAfterSeconds = 10;
// Opus counts its granule positions at 48 kHz whatever the rate it was fed.
constexpr int kOpusGranuleRate = 48000;

const auto kCrcTable = [] {
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 crc = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000) ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
        table[i] = crc;
    }
    return table;
}();

// Of the page with its CRC field taken as zero.
quint32 PageCrc(const uchar* page, qint64 size) {
    quint32 crc = 0;
    for (qint64 i = 0; i < size; ++i) {
        const uchar byte = (i >= 22 && i < 26) ? 0 : page[i];
        crc = (crc << 8) ^ kCrcTable[(crc >> 24) ^ byte];
    }
    return crc;
}

struct Page {
    qint64 size = 0;
    uchar flags = 0;
    qint64 granule = 0; // -1: no packet ends on it
    quint32 serial = 0;
    int packetsEnded = 0;
};

// The whole page at data[0], when its CRC holds.
std::optional<Page> ParsePage(const uchar* data, qint64 room) {
    Page page;
    page.size = OggPageLength(data, room);
    if (page.size <= 0 || room < page.size ||
        PageCrc(data, page.size) != qFromLittleEndian<quint32>(data + 22))
        return std::nullopt;
    for (int i = 0; i < data[26]; ++i) {
        if (data[kPageHeaderSize + i] < 255)
            ++page.packetsEnded;
    }
    page.flags = data[5];
    page.granule = qFromLittleEndian<qint64>(data + 6);
    page.serial = qFromLittleEndian<quint32>(data + 14);
    return page;
}

// What the first page, holding the codec's identification header, says.
struct Stream {
    quint32 serial = 0;
    int headerPackets = 0; // before the first sound
    int granuleRate = 0;
    qint64 granuleStart = 0; // Opus's pre-skip: granules that are not sound
};

std::optional<Stream> ReadStream(int fd) {
    const QByteArray head = ReadAt(fd, 0, kLargestPage);
    const auto* data = reinterpret_cast<const uchar*>(head.constData());
    const std::optional<Page> page = ParsePage(data, head.size());
    if (!page || !OggPageBeginsStream(data))
        return std::nullopt;
    const uchar* body = data + kPageHeaderSize + data[26];
    const qint64 bodySize = page->size - (body - data);
    Stream stream;
    stream.serial = page->serial;
    if (bodySize >= 19 && std::memcmp(body, "OpusHead", 8) == 0) {
        stream.headerPackets = 2; // OpusHead, OpusTags
        stream.granuleRate = kOpusGranuleRate;
        stream.granuleStart = qFromLittleEndian<quint16>(body + 10);
    } else if (bodySize >= 30 && body[0] == 1 && std::memcmp(body + 1, "vorbis", 6) == 0) {
        stream.headerPackets = 3; // identification, comment, setup
        stream.granuleRate = int(qFromLittleEndian<quint32>(body + 12));
    } else if (bodySize >= 30 && std::memcmp(body,
                                             "\x7f"
                                             "FLAC",
                                             5) == 0) {
        // The mapping's header with STREAMINFO, then the metadata packets it counts.
        stream.headerPackets = 1 + qFromBigEndian<quint16>(body + 7);
        const uchar* info = body + 17;
        stream.granuleRate = (info[10] << 12) | (info[11] << 4) | (info[12] >> 4);
    }
    if (stream.granuleRate <= 0)
        return std::nullopt;
    return stream;
}

// Whether every header packet is in the file before `end`, counted page by
// page from the start: only ever needed for a file without sound, which is small.
bool HeadersComplete(int fd, const Stream& stream, qint64 end) {
    int packets = 0;
    for (qint64 at = 0; at < end && packets < stream.headerPackets;) {
        const QByteArray bytes = ReadAt(fd, at, std::min<qint64>(kLargestPage, end - at));
        const std::optional<Page> page =
            ParsePage(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
        if (!page)
            return false;
        packets += page->packetsEnded;
        at += page->size;
    }
    return packets >= stream.headerPackets;
}

// The granule of the first page of the stream that ends sound, when the
// file's head holds it.
qint64 FirstSoundGranule(int fd, const Stream& stream) {
    const QByteArray head = ReadAt(fd, 0, kTail);
    const auto* data = reinterpret_cast<const uchar*>(head.constData());
    for (qint64 at = 0; at < head.size();) {
        const std::optional<Page> page = ParsePage(data + at, head.size() - at);
        if (!page)
            break;
        if (page->serial == stream.serial && page->granule > 0)
            return page->granule;
        at += page->size;
    }
    return 0;
}

} // namespace

std::optional<qint64> RepairOggFile(int fd, RepairMode mode) {
    const std::optional<Stream> stream = ReadStream(fd);
    const qint64 size = FileSize(fd);
    if (!stream || size < 0)
        return std::nullopt;
    const qint64 from = std::max<qint64>(0, size - kTail);
    const QByteArray tail = ReadAt(fd, from, size - from);
    if (tail.size() != size - from)
        return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(tail.constData());

    // The last whole page of the stream on which a packet ends: a packet
    // that a torn page would have finished is no sound.
    qint64 last = -1;
    std::optional<Page> page;
    for (qint64 at = tail.size() - kPageHeaderSize; at >= 0 && last < 0; --at) {
        if (data[at] != 'O' || !(page = ParsePage(data + at, tail.size() - at)))
            continue;
        if (page->granule >= 0)
            last = at; // of this stream, or of a chain after it
    }
    if (last < 0)
        return std::nullopt;
    const qint64 end = from + last + page->size;
    const bool sameStream = page->serial == stream->serial;
    // Only header pages: a recording without sound, if its headers are all there.
    if (sameStream && page->granule == 0 && !HeadersComplete(fd, *stream, end))
        return std::nullopt;
    if (mode == RepairMode::EndTheStream) {
        if (!CutAt(fd, end))
            return std::nullopt;
        if (!(page->flags & kLastPage)) {
            QByteArray ended = tail.mid(last, page->size);
            ended[5] = char(page->flags | kLastPage);
            const quint32 crc =
                PageCrc(reinterpret_cast<const uchar*>(ended.constData()), ended.size());
            qToLittleEndian(crc, ended.data() + 22);
            if (!WriteAt(fd, from + last, ended.left(kPageHeaderSize)))
                return std::nullopt;
        }
    }
    // A stream joined in the middle counts from its first sound; a chain
    // after the first counts on its own (roughly: at the first's rate).
    qint64 start = stream->granuleStart;
    if (sameStream) {
        const qint64 firstSound = FirstSoundGranule(fd, *stream);
        if (firstSound > kJoinedAfterSeconds * qint64(stream->granuleRate))
            start = firstSound;
    } else {
        start = 0;
    }
    const qint64 sound = std::max<qint64>(0, page->granule - start);
    return sound * 1000 / stream->granuleRate;
}
