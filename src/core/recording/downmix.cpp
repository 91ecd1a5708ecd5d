#include "downmix.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kStereoFrameBytes = 4;

// `value` / `divisor`, rounded to nearest with halves away from zero:
// integer division cuts towards zero, so half the divisor is added first in
// the value's own direction.
int DivideRounded(int value, int divisor) {
    const int half = divisor / 2;
    return (value + (value > 0 ? half : value < 0 ? -half : 0)) / divisor;
}

// 8-bit sound is unsigned, silence at 128; the loudest positive 16-bit
// values round up to 128 above it, one past the top.
quint8 Unsigned8(int value) {
    return static_cast<quint8>(std::min(value + 128, 255));
}

} // namespace

AudioFormat CaptureFormat(const AudioFormat& format) {
    return {format.samplesPerSecond, 2, 16};
}

qint64 Downmix(const void* stereo, qint64 frames, const AudioFormat& format, void* out) {
    const auto* in = static_cast<const uchar*>(stereo);
    auto* to = static_cast<uchar*>(out);
    if (format.channels == 2 && format.bitsPerSample == 16) {
        std::memcpy(to, in, static_cast<size_t>(frames * kStereoFrameBytes));
        return frames * kStereoFrameBytes;
    }
    for (qint64 i = 0; i < frames; ++i, in += kStereoFrameBytes) {
        const int left = qFromLittleEndian<qint16>(in);
        const int right = qFromLittleEndian<qint16>(in + 2);
        if (format.channels == 1 && format.bitsPerSample == 16) {
            // The average of two 16-bit values fits in 16 bits.
            qToLittleEndian(static_cast<qint16>(DivideRounded(left + right, 2)), to);
            to += 2;
        } else if (format.channels == 1) {
            *to++ = Unsigned8(DivideRounded(left + right, 2 * 256));
        } else {
            *to++ = Unsigned8(DivideRounded(left, 256));
            *to++ = Unsigned8(DivideRounded(right, 256));
        }
    }
    return frames * format.bytesPerFrame();
}
