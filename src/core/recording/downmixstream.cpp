#include "downmixstream.h"

#include "downmix.h"

#include <algorithm>
#include <cstring>

DownmixStream::DownmixStream(const AudioFormat& format) : format_(format) {
}

QByteArrayView DownmixStream::Take(const void* data, qint64 bytes) {
    const auto* in = static_cast<const uchar*>(data);
    const qint64 skipped = std::min(skipBytes_, bytes);
    skipBytes_ -= skipped;
    in += skipped;
    bytes -= skipped;

    // At most one frame more than the piece's whole frames: the one it completes.
    const auto room = static_cast<size_t>((bytes / kFrameBytes + 1) * format_.bytesPerFrame());
    if (buffer_.size() < room)
        buffer_.resize(room);
    uchar* out = buffer_.data();
    if (partialBytes_ > 0) {
        const int missing = static_cast<int>(std::min<qint64>(kFrameBytes - partialBytes_, bytes));
        std::memcpy(partial_ + partialBytes_, in, static_cast<size_t>(missing));
        partialBytes_ += missing;
        in += missing;
        bytes -= missing;
        if (partialBytes_ < kFrameBytes)
            return {};
        out += Downmix(partial_, 1, format_, out);
        partialBytes_ = 0;
    }
    const qint64 frames = bytes / kFrameBytes;
    out += Downmix(in, frames, format_, out);
    partialBytes_ = static_cast<int>(bytes - frames * kFrameBytes);
    std::memcpy(partial_, in + frames * kFrameBytes, static_cast<size_t>(partialBytes_));
    return {reinterpret_cast<const char*>(buffer_.data()), out - buffer_.data()};
}

void DownmixStream::Skip(qint64 bytes) {
    // The hole takes the place of the frame begun before it; the frame it
    // ends in is left out too, as its start is missing.
    const qint64 begun =
        partialBytes_ > 0 ? partialBytes_ : (kFrameBytes - skipBytes_) % kFrameBytes;
    const qint64 end = begun + bytes;
    partialBytes_ = 0;
    skipBytes_ = (kFrameBytes - end % kFrameBytes) % kFrameBytes;
}

void DownmixStream::Restart() {
    partialBytes_ = 0;
    skipBytes_ = 0;
}
