/*
 * Maps peaks onto a dB bar that rises at once, falls linearly and carries a timed hold mark. Show
 * converts each peak, lets the previous level fall by the time elapsed, and keeps whichever is
 * higher. Clear empties the bar, so the next Show starts fresh instead of falling.
 */
#include "levelmeter.h"

#include <algorithm>
#include <cmath>

namespace {

struct ScalePoint {
    double decibels;
    double position;
};

// The bar is linear in dB between these points.
constexpr std::array<ScalePoint, 5> kScale{{
    {LevelMeter::kFloorDecibels, 0.0},
    {-40, 0.20},
    {-20, 0.45},
    {-10, 0.65},
    {0, 1.0},
}};

} // namespace

double LevelMeter::Decibels(double peak) {
    // !(peak > 0) also sends NaN and negative values to the floor.
    if (!(peak > 0))
        return kFloorDecibels;
    // A peak of 0.1 gives -20 dB; 0.0005 would give about -66 and is clamped to -60.
    return std::clamp(20 * std::log10(peak), kFloorDecibels, 0.0);
}

double LevelMeter::Position(double decibels) {
    if (decibels <= kScale.front().decibels)
        return 0;
    for (size_t i = 1; i < kScale.size(); ++i) {
        const ScalePoint& low = kScale[i - 1];
        const ScalePoint& high = kScale[i];
        if (decibels <= high.decibels)
            return low.position + (decibels - low.decibels) / (high.decibels - low.decibels) *
                                      (high.position - low.position);
    }
    return 1;
}

void LevelMeter::Show(double peak, bool clipped, qint64 nowMs) {
    const double level = Decibels(peak);
    if (lastMs_) {
        // Half a second without sound drops the bar 10 dB; a clock that seems to go back counts as
        // no time passing.
        const double fallen = decibels_ - kFallDecibelsPerSecond *
                                              double(std::max<qint64>(0, nowMs - *lastMs_)) / 1000;
        decibels_ = std::max({level, fallen, kFloorDecibels});
    } else {
        decibels_ = level;
    }
    lastMs_ = nowMs;
    // The mark rises with the bar; once held long enough it comes down to
    // where the bar is, and holds there.
    if (decibels_ >= holdDecibels_ || nowMs - holdSinceMs_ >= kHoldMs) {
        holdDecibels_ = decibels_;
        holdSinceMs_ = nowMs;
    }
    clipped_ = clipped_ || clipped;
}

void LevelMeter::Clear() {
    decibels_ = kFloorDecibels;
    holdDecibels_ = kFloorDecibels;
    lastMs_.reset();
}
