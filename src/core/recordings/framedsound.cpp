#include "framedsound.h"

#include "core/station/framelength.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Read at a time: few reads even for hours of sound.
constexpr qint64 kChunk = 1024 * 1024;
// Enough for any frame header this reads, and the ID3v2 tag's.
constexpr qint64 kHeaderRoom = 16;
constexpr quint32 kFramesField = 0x1;
constexpr quint32 kBytesField = 0x2;
constexpr quint32 kSeekTableField = 0x4;
constexpr quint32 kQualityField = 0x8;

// The file's bytes, read a chunk at a time as the frames are walked through.
class FileWindow {
  public:
    explicit FileWindow(QIODevice& file) : file_(file), size_(file.size()) {}

    qint64 size() const { return size_; }

    // The bytes from `offset`: at least `wanted` of them unless the file
    // ends first; `room` tells how many there are.
    const uchar* At(qint64 offset, qint64 wanted, qint64* room) {
        *room = 0;
        if (offset < 0 || offset >= size_)
            return nullptr;
        const qint64 needed = std::min(wanted, size_ - offset);
        if (offset < start_ || offset + needed > start_ + bytes_.size()) {
            if (!file_.seek(offset))
                return nullptr;
            bytes_ = file_.read(std::max(wanted, kChunk));
            start_ = offset;
        }
        *room = start_ + bytes_.size() - offset;
        return reinterpret_cast<const uchar*>(bytes_.constData()) + (offset - start_);
    }

  private:
    QIODevice& file_;
    qint64 size_;
    QByteArray bytes_;
    qint64 start_ = 0;
};

// What a frame reader tells of the frame at data[0]: its length (not above
// 0 when none starts there) and the samples it holds.
struct FrameFacts {
    qint64 length = -1;
    qint64 samples = 0;
};
using FrameReader = FrameFacts (*)(const uchar* data, qint64 room);

FrameFacts MpegFrame(const uchar* data, qint64 room) {
    const MpegHeader header = ReadMpegHeader(data, room);
    return {header.version ? MpegFrameLength(data, room) : -1, header.samplesPerFrame};
}

FrameFacts AdtsFrame(const uchar* data, qint64 room) {
    return {AdtsFrameLength(data, room), ReadAdtsHeader(data, room).samplesPerFrame};
}

// Where the sound starts: after an ID3v2 tag.
qint64 SoundStart(FileWindow& bytes) {
    qint64 room = 0;
    const uchar* head = bytes.At(0, kHeaderRoom, &room);
    return head ? std::max<qint64>(0, Id3v2TagLength(head, room)) : 0;
}

// The first frame from `from` on that another follows, or that ends the file; -1 when none.
qint64 FirstFrame(FileWindow& bytes, qint64 from, FrameReader read) {
    for (qint64 at = from; at < bytes.size(); ++at) {
        qint64 room = 0;
        const uchar* here = bytes.At(at, kHeaderRoom, &room);
        const FrameFacts frame = read(here, room);
        if (frame.length <= 0 || at + frame.length > bytes.size())
            continue;
        const qint64 next = at + frame.length;
        const uchar* after = bytes.At(next, kHeaderRoom, &room);
        if (next == bytes.size() || read(after, room).length > 0)
            return at;
    }
    return -1;
}

// The samples in the whole frames from `first`, a frame's start, on.
qint64 CountSamples(FileWindow& bytes, qint64 first, FrameReader read) {
    qint64 samples = 0;
    for (qint64 at = first; at >= 0 && at < bytes.size();) {
        qint64 room = 0;
        const uchar* here = bytes.At(at, kHeaderRoom, &room);
        const FrameFacts frame = read(here, room);
        if (frame.length <= 0 || at + frame.length > bytes.size()) {
            at = FirstFrame(bytes, at + 1, read); // lost step: found again further on
            continue;
        }
        samples += frame.samples;
        at += frame.length;
    }
    return samples;
}

// The samples a Xing or Info tag in `frame` counts after it, less the
// encoder's delay and padding where its LAME extension tells them; nothing
// without a tag that counts frames.
std::optional<qint64> TaggedSamples(const uchar* frame, qint64 length, const MpegHeader& header) {
    const qint64 at = MpegInfoTagOffset(header);
    if (header.layer != 3 || length < at + 12 ||
        (std::memcmp(frame + at, "Xing", 4) != 0 && std::memcmp(frame + at, "Info", 4) != 0))
        return std::nullopt;
    const quint32 fields = qFromBigEndian<quint32>(frame + at + 4);
    if (!(fields & kFramesField))
        return std::nullopt;
    qint64 samples = qint64(qFromBigEndian<quint32>(frame + at + 8)) * header.samplesPerFrame;
    const qint64 extension = at + 8 + 4 + (fields & kBytesField ? 4 : 0) +
                             (fields & kSeekTableField ? 100 : 0) +
                             (fields & kQualityField ? 4 : 0);
    // The encoder's name, then at 21 the delay and padding in 12 bits each.
    constexpr int kGapsAt = 21;
    if (length >= extension + kGapsAt + 3 && (std::memcmp(frame + extension, "LAME", 4) == 0 ||
                                              std::memcmp(frame + extension, "Lav", 3) == 0)) {
        const uchar* gaps = frame + extension + kGapsAt;
        const int delay = (gaps[0] << 4) | (gaps[1] >> 4);
        const int padding = ((gaps[1] & 0xF) << 8) | gaps[2];
        samples = std::max<qint64>(0, samples - delay - padding);
    }
    return samples;
}

qint64 Milliseconds(qint64 samples, int samplesPerSecond) {
    return samples * 1000 / samplesPerSecond;
}

} // namespace

std::optional<RecordingSound> ReadMpegSound(QIODevice& file) {
    FileWindow bytes(file);
    const qint64 first = FirstFrame(bytes, SoundStart(bytes), MpegFrame);
    if (first < 0)
        return std::nullopt;
    qint64 room = 0;
    const uchar* frame = bytes.At(first, kHeaderRoom, &room);
    const MpegHeader header = ReadMpegHeader(frame, room);
    const qint64 length = MpegFrameLength(frame, room);
    frame = bytes.At(first, length, &room);
    RecordingSound sound{std::nullopt, header.samplesPerSecond, header.channels, QString()};
    if (const std::optional<qint64> tagged = TaggedSamples(frame, room, header))
        sound.milliseconds = Milliseconds(*tagged, header.samplesPerSecond);
    else
        sound.milliseconds =
            Milliseconds(CountSamples(bytes, first, MpegFrame), header.samplesPerSecond);
    return sound;
}

std::optional<RecordingSound> ReadAdtsSound(QIODevice& file) {
    FileWindow bytes(file);
    const qint64 first = FirstFrame(bytes, SoundStart(bytes), AdtsFrame);
    if (first < 0)
        return std::nullopt;
    qint64 room = 0;
    const uchar* frame = bytes.At(first, kHeaderRoom, &room);
    const AdtsHeader header = ReadAdtsHeader(frame, room);
    return RecordingSound{
        Milliseconds(CountSamples(bytes, first, AdtsFrame), header.samplesPerSecond),
        header.samplesPerSecond, header.channels, QString()};
}
