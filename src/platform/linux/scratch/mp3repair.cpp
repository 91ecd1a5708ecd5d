// An MP3 recording is our ID3v2 tag, then a frame that LAME keeps for its
// Info tag (frame count, byte count, seek table) and fills in when the
// stream ends, then frames of one constant bitrate. A kill leaves that frame
// zeros; players then guess the length from the bitrate and play the frame
// as silence. The repair writes the Info tag that LAME would have written,
// without LAME's own extension (the encoder delay and a CRC of the sound,
// which would need the whole file read).
//
// A station's MP3, recorded as it was broadcast, starts with sound at once
// and may change its bitrate from frame to frame: its torn end is cut off,
// and no Info tag is written, which would state a constant bitrate.
#include "encodedscratchrepair.h"
#include "repairio.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// Frames found from the end: 64 KiB holds more than 40 of the largest.
constexpr qint64 kTail = 64 * 1024;
// A header found by its sync code counts as a frame's only when it starts a
// row of so many frames.
constexpr int kFramesInARow = 3;
constexpr quint32 kFramesField = 0x1;
constexpr quint32 kBytesField = 0x2;
constexpr quint32 kSeekTableField = 0x4;
constexpr int kSeekTableSize = 100;

struct FrameHeader {
    int version = 0; // 1: MPEG-1, 2: MPEG-2, 25: MPEG-2.5
    int kbps = 0;
    int samplesPerSecond = 0;
    bool mono = false;
    bool protectedByCrc = false;
    qint64 size = 0;

    int samplesPerFrame() const { return version == 1 ? 1152 : 576; }
    // Where an Info tag starts: after the header, its CRC and the side information.
    int infoOffset() const {
        const int side = version == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
        return 4 + (protectedByCrc ? 2 : 0) + side;
    }
    // Frames of one such header are this long on average.
    double averageSize() const {
        return samplesPerFrame() / 8.0 * kbps * 1000.0 / samplesPerSecond;
    }
    bool sameStream(const FrameHeader& other) const {
        return version == other.version && samplesPerSecond == other.samplesPerSecond &&
               mono == other.mono;
    }
};

// A Layer III frame header at data[0].
std::optional<FrameHeader> ParseHeader(const uchar* data, qint64 room) {
    static constexpr int kMpeg1Kbps[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                           112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int kMpeg2Kbps[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                           64, 80, 96, 112, 128, 144, 160, 0};
    static constexpr int kMpeg1Rates[4] = {44100, 48000, 32000, 0};
    if (room < 4 || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int versionBits = (data[1] >> 3) & 3;
    const int layerBits = (data[1] >> 1) & 3;
    const int kbpsIndex = data[2] >> 4;
    const int rateIndex = (data[2] >> 2) & 3;
    if (versionBits == 1 || layerBits != 1 || kbpsIndex == 0 || kbpsIndex == 15 || rateIndex == 3)
        return std::nullopt;
    FrameHeader header;
    header.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    header.kbps = header.version == 1 ? kMpeg1Kbps[kbpsIndex] : kMpeg2Kbps[kbpsIndex];
    header.samplesPerSecond = kMpeg1Rates[rateIndex] / (header.version == 1   ? 1
                                                        : header.version == 2 ? 2
                                                                              : 4);
    header.mono = (data[3] >> 6) == 3;
    header.protectedByCrc = !(data[1] & 1);
    const int padding = (data[2] >> 1) & 1;
    header.size =
        header.samplesPerFrame() / 8 * header.kbps * 1000 / header.samplesPerSecond + padding;
    return header;
}

// The end of the last whole frame of a row that starts in the tail, in the
// tail; -1 when no row of frames is in it. `startsOnFrame`: the tail begins
// with the first frame after the Info frame, and may hold only a few.
qint64 EndOfFrames(const QByteArray& tail, const FrameHeader& stream, bool startsOnFrame) {
    const auto* data = reinterpret_cast<const uchar*>(tail.constData());
    const auto headerAt = [&](qint64 at) {
        const auto header = ParseHeader(data + at, tail.size() - at);
        return header && header->sameStream(stream) ? header : std::nullopt;
    };
    // A frame is whole when the file ends after it or the next one begins
    // there, if only with its first byte: not when zeros that a power cut
    // left follow its torn start.
    const auto followed = [&](qint64 end) {
        const qint64 rest = tail.size() - end;
        return rest == 0 || (rest < 4 ? data[end] == 0xFF : headerAt(end).has_value());
    };
    // The end of the row of whole frames from `start`, and how many it holds.
    const auto rowFrom = [&](qint64 start, int* frames) {
        qint64 at = start;
        *frames = 0;
        for (std::optional<FrameHeader> header; at < tail.size() && (header = headerAt(at));) {
            if (at + header->size > tail.size() || !followed(at + header->size))
                break;
            at += header->size;
            ++*frames;
        }
        return at;
    };
    int frames = 0;
    if (startsOnFrame)
        return rowFrom(0, &frames);
    for (qint64 start = 0; start < tail.size(); ++start) {
        const qint64 end = rowFrom(start, &frames);
        if (frames >= kFramesInARow)
            return end;
    }
    return -1;
}

QByteArray InfoTag(quint32 frames, quint32 bytes) {
    QByteArray tag("Info");
    tag.resize(4 + 4 + 4 + 4 + kSeekTableSize);
    qToBigEndian<quint32>(kFramesField | kBytesField | kSeekTableField, tag.data() + 4);
    qToBigEndian<quint32>(frames, tag.data() + 8);
    qToBigEndian<quint32>(bytes, tag.data() + 12);
    // At a constant bitrate each per cent of the time is a per cent of the bytes.
    for (int i = 0; i < kSeekTableSize; ++i)
        tag[16 + i] = char(i * 256 / kSeekTableSize);
    return tag;
}

} // namespace

std::optional<qint64> RepairMp3File(int fd, RepairMode mode) {
    const qint64 first = AfterId3Tag(fd);
    qint64 size = FileSize(fd);
    const QByteArray head = ReadAt(fd, first, 4);
    const auto stream = ParseHeader(reinterpret_cast<const uchar*>(head.constData()), head.size());
    if (!stream || size < first + stream->size)
        return std::nullopt;
    // The Info frame: LAME's zeros while it writes, its tag once done. A
    // Xing tag is of a variable bitrate, which the recorder never writes.
    const QByteArray infoFrame = ReadAt(fd, first, stream->size);
    const QByteArray tagId = infoFrame.mid(stream->infoOffset(), 4);
    const bool placeholder = infoFrame.mid(4).count('\0') == infoFrame.size() - 4;
    if (!placeholder && tagId == "Xing")
        return std::nullopt;
    const bool broadcast = !placeholder && tagId != "Info";
    // An ID3v1 tag at the end is of a file that was finished: kept.
    const bool id3v1 = size >= 128 && ReadAt(fd, size - 128, 3) == "TAG";
    if (id3v1)
        size -= 128;

    const qint64 audioStart = broadcast ? first : first + stream->size;
    if (size < audioStart)
        return std::nullopt;
    const qint64 from = std::max(audioStart, size - kTail);
    const QByteArray tail = ReadAt(fd, from, size - from);
    if (tail.size() != size - from)
        return std::nullopt;
    const qint64 inTail = EndOfFrames(tail, *stream, from == audioStart);
    if (inTail < 0)
        return std::nullopt;
    const qint64 end = from + inTail;
    const auto frames = quint32(std::lround(double(end - audioStart) / stream->averageSize()));
    if (mode == RepairMode::EndTheStream && !id3v1 && !CutAt(fd, end))
        return std::nullopt;
    if (broadcast)
        return qint64(frames) * stream->samplesPerFrame() * 1000 / stream->samplesPerSecond;
    const QByteArray tag = InfoTag(frames, quint32(end - first));
    // LAME's own tag, when its counts are right, stays as it is.
    if (infoFrame.mid(stream->infoOffset() + 8, 8) != tag.mid(8, 8) &&
        !WriteAt(fd, first + stream->infoOffset(), tag))
        return std::nullopt;
    return qint64(frames) * stream->samplesPerFrame() * 1000 / stream->samplesPerSecond;
}
