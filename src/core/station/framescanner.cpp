#include "framescanner.h"

#include "framelength.h"

namespace {

// Room kept for what is pending: the largest Ogg page and a header after it.
constexpr qsizetype kPendingCapacity = 27 + 255 + 255 * 255 + 64;

} // namespace

FrameScanner::FrameScanner(StreamCodec codec) : codec_(codec) {
    pending_.reserve(kPendingCapacity);
}

void FrameScanner::StartConnection() {
    pending_.clear();
    pendingAt_ = 0;
    synced_ = anyFrame_ = lastBeganStream_ = false;
}

qint64 FrameScanner::LengthAt(const uchar* data, qint64 room) const {
    switch (codec_) {
    case StreamCodec::Mpeg:
        return MpegFrameLength(data, room);
    case StreamCodec::Aac:
        return AdtsFrameLength(data, room);
    case StreamCodec::Vorbis:
    case StreamCodec::Opus:
    case StreamCodec::OggFlac:
        break;
    }
    return OggPageLength(data, room);
}

void FrameScanner::Feed(const char* data, qint64 size, const Take& take) {
    pending_.append(data, size);
    const auto* bytes = reinterpret_cast<const uchar*>(pending_.constData());
    const qint64 total = pending_.size();
    qint64 at = 0;
    qint64 junkFrom = 0; // bytes between frames start here
    const auto handJunk = [&](qint64 end) {
        if (end > junkFrom && anyFrame_)
            take(Piece{pending_.constData() + junkFrom, end - junkFrom, pendingAt_ + junkFrom});
        junkFrom = end;
    };
    while (at < total) {
        const qint64 room = total - at;
        const qint64 length = LengthAt(bytes + at, room);
        if (length == 0)
            break; // a header not whole yet
        if (length > 0) {
            // Out of sync, a header counts only when the next one follows it.
            const qint64 needed = synced_ ? length : length + 4;
            if (room < needed)
                break;
            if (synced_ || LengthAt(bytes + at + length, room - length) >= 0) {
                handJunk(at);
                Piece frame{pending_.constData() + at, length, pendingAt_ + at, true};
                if (IsOgg(codec_)) {
                    const bool begins = OggPageBeginsStream(bytes + at);
                    frame.chainStart = begins && !lastBeganStream_;
                    lastBeganStream_ = begins;
                }
                take(frame);
                anyFrame_ = synced_ = true;
                at += length;
                junkFrom = at;
                continue;
            }
        }
        synced_ = false;
        ++at;
    }
    // Bytes that can no longer start a frame go now; the rest waits.
    if (!synced_ && at > junkFrom)
        handJunk(at);
    pending_.remove(0, junkFrom);
    pendingAt_ += junkFrom;
}
