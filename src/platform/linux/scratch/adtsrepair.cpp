// AAC as stations send it: ADTS frames, each with its own header, after our
// ID3v2 tag. Nothing in the file states its length; a torn last frame is cut.
#include "encodedscratchrepair.h"
#include "repairio.h"

#include "core/station/framelength.h"

namespace {

// Frames found from the end: 64 KiB holds more than 8 of the largest.
constexpr qint64 kTail = 64 * 1024;
// A header found by its sync code counts as a frame's only when it starts a
// row of so many frames.
constexpr int kFramesInARow = 3;

// The end of the row of whole frames from `start` in `bytes`, and how many it holds.
qint64 RowFrom(const QByteArray& bytes, qint64 start, int* frames) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    qint64 at = start;
    *frames = 0;
    for (qint64 length; (length = AdtsFrameLength(data + at, bytes.size() - at)) > 0;) {
        if (at + length > bytes.size())
            break;
        at += length;
        ++*frames;
    }
    return at;
}

} // namespace

std::optional<qint64> RepairAdtsFile(int fd, RepairMode mode) {
    const qint64 first = AfterId3Tag(fd);
    const qint64 size = FileSize(fd);
    const QByteArray head = ReadAt(fd, first, std::min(kTail, size - first));
    const auto* data = reinterpret_cast<const uchar*>(head.constData());
    const AdtsHeader stream = ReadAdtsHeader(data, head.size());
    if (stream.samplesPerFrame == 0)
        return std::nullopt;
    // The average frame at the start tells the length of the rest.
    int headFrames = 0;
    const qint64 headBytes = RowFrom(head, 0, &headFrames);

    const qint64 from = std::max(first, size - kTail);
    const QByteArray tail = ReadAt(fd, from, size - from);
    if (tail.size() != size - from)
        return std::nullopt;
    qint64 end = -1;
    int frames = 0;
    for (qint64 start = 0; start < tail.size() && end < 0; ++start) {
        const qint64 rowEnd = RowFrom(tail, start, &frames);
        if (frames >= kFramesInARow || (from == first && start == 0 && frames > 0))
            end = from + rowEnd;
        if (from == first)
            break; // the whole file is in the tail: its row starts at its start
    }
    if (end < 0 || headFrames == 0)
        return std::nullopt;
    if (mode == RepairMode::EndTheStream && !CutAt(fd, end))
        return std::nullopt;
    const double framesInFile = double(end - first) * headFrames / double(headBytes);
    return qint64(framesInFile * stream.samplesPerFrame * 1000 / stream.samplesPerSecond);
}
