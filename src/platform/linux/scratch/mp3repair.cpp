// An MP3 recording is our ID3v2 tag, then a frame that LAME keeps for its
// Info tag (frame count, byte count, seek table) and fills in when the
// stream ends, then frames of one constant bitrate. A kill leaves that frame
// zeros; players then guess the length from the bitrate and play the frame
// as silence. The repair writes the Info tag that LAME would have written,
// without LAME's own extension (the encoder delay and a CRC of the sound,
// which would need the whole file read).
//
// A station's MPEG audio (layer I, II or III, kept as .mp3), recorded as it
// was broadcast, starts with sound at once and may change its bitrate from
// frame to frame: its torn end is cut off, and no Info tag is written, which
// would state a constant bitrate. The frames are read by the same parser that
// cut the station's stream into them (core/station/framelength.h).
#include "encodedscratchrepair.h"
#include "repairio.h"

#include "core/station/framelength.h"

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

// The frame whose header is at data[0]: what the header says, and its length.
struct Frame {
    MpegHeader header;
    qint64 length = 0;
};
std::optional<Frame> FrameAt(const uchar* data, qint64 room) {
    const MpegHeader header = ReadMpegHeader(data, room);
    if (header.version == 0)
        return std::nullopt;
    return Frame{header, MpegFrameLength(data, room)};
}

// The end of the last whole frame of a row that starts in the tail, in the
// tail; -1 when no row of frames is in it. `startsOnFrame`: the tail begins
// with the first frame after the Info frame, and may hold only a few.
qint64 EndOfFrames(const QByteArray& tail, const MpegHeader& stream, bool startsOnFrame) {
    const auto* data = reinterpret_cast<const uchar*>(tail.constData());
    const auto headerAt = [&](qint64 at) {
        const auto frame = FrameAt(data + at, tail.size() - at);
        return frame && frame->header.sameStream(stream) ? frame : std::nullopt;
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
        for (std::optional<Frame> frame; at < tail.size() && (frame = headerAt(at));) {
            if (at + frame->length > tail.size() || !followed(at + frame->length))
                break;
            at += frame->length;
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
    const auto start = FrameAt(reinterpret_cast<const uchar*>(head.constData()), head.size());
    if (!start || size < first + start->length)
        return std::nullopt;
    const MpegHeader& stream = start->header;
    // The Info frame: LAME's zeros while it writes, its tag once done. A
    // Xing tag is of a variable bitrate, which the recorder never writes.
    // The recorder writes layer III only; other layers are a station's.
    const QByteArray infoFrame = ReadAt(fd, first, start->length);
    const QByteArray tagId =
        stream.layer == 3 ? infoFrame.mid(MpegInfoTagOffset(stream), 4) : QByteArray();
    const bool placeholder =
        stream.layer == 3 && infoFrame.mid(4).count('\0') == infoFrame.size() - 4;
    if (!placeholder && tagId == "Xing")
        return std::nullopt;
    const bool broadcast = !placeholder && tagId != "Info";
    // An ID3v1 tag at the end is of a file that was finished: kept.
    const bool id3v1 = size >= 128 && ReadAt(fd, size - 128, 3) == "TAG";
    if (id3v1)
        size -= 128;

    const qint64 audioStart = broadcast ? first : first + start->length;
    if (size < audioStart)
        return std::nullopt;
    const qint64 from = std::max(audioStart, size - kTail);
    const QByteArray tail = ReadAt(fd, from, size - from);
    if (tail.size() != size - from)
        return std::nullopt;
    const qint64 inTail = EndOfFrames(tail, stream, from == audioStart);
    if (inTail < 0)
        return std::nullopt;
    const qint64 end = from + inTail;
    const auto frames = quint32(std::lround(double(end - audioStart) / stream.averageLength()));
    if (mode == RepairMode::EndTheStream && !id3v1 && !CutAt(fd, end))
        return std::nullopt;
    const qint64 milliseconds =
        qint64(frames) * stream.samplesPerFrame * 1000 / stream.samplesPerSecond;
    if (broadcast)
        return milliseconds;
    const QByteArray tag = InfoTag(frames, quint32(end - first));
    // LAME's own tag, when its counts are right, stays as it is.
    if (infoFrame.mid(MpegInfoTagOffset(stream) + 8, 8) != tag.mid(8, 8) &&
        !WriteAt(fd, first + MpegInfoTagOffset(stream), tag))
        return std::nullopt;
    return milliseconds;
}
