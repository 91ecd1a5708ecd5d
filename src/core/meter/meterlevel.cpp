#include "meterlevel.h"

#include <cmath>
#include <cstdint>

MeterLevel MeasureLevel(const QByteArray& buffer) {
    const qsizetype frames = buffer.size() / 2;
    if (frames == 0)
        return {0, 0};
    // 256 frames of at most 128² each fit a 32-bit sum; 64 bits keeps any size safe.
    std::int64_t sumLeft = 0;
    std::int64_t sumRight = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.constData());
    for (qsizetype i = 0; i < frames; ++i) {
        const int left = bytes[2 * i] - 128;
        const int right = bytes[2 * i + 1] - 128;
        sumLeft += left * left;
        sumRight += right * right;
    }
    return {static_cast<float>(std::sqrt(double(sumLeft) / double(frames))),
            static_cast<float>(std::sqrt(double(sumRight) / double(frames)))};
}
