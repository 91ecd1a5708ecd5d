#pragma once

#include <QtGlobal>

#include <array>
#include <optional>

// One channel of a peak meter as its bar shows it, fed with the peaks the
// sound brings and the time they were measured at: the bar rises at once and
// falls steadily, a hold mark stays at the highest level for a while, and a
// clip latch stays set once the sound reached full scale, until it is reset.
class LevelMeter {
  public:
    // The empty bar: anything quieter shows as silence.
    static constexpr double kFloorDecibels = -60;
    // Long enough to read the number under the mark, short enough to follow
    // the next loud passage.
    static constexpr qint64 kHoldMs = 1500;
    // From full scale to empty in three seconds: quick enough to follow
    // speech and music, slow enough for the eye to follow the bar.
    static constexpr double kFallDecibelsPerSecond = 20;
    // The levels the scale names, in dBFS.
    static constexpr std::array<int, 7> kScaleMarks{-60, -40, -20, -10, -6, -3, 0};

    // A peak, as a fraction of full scale, in dBFS: kFloorDecibels for
    // silence and anything quieter.
    static double Decibels(double peak);
    // Where a level in dBFS sits along the bar: 0 at kFloorDecibels and
    // below, 1 at full scale. The loud end gets more room, as levels are set
    // there: 10 dB below full scale is 65 % of the bar.
    static double Position(double decibels);

    // A peak (fraction of full scale) measured at `nowMs`, on a count of
    // milliseconds that never goes back; `clipped`: it reached full scale.
    void Show(double peak, bool clipped, qint64 nowMs);
    // No sound to show: the bar and the hold mark empty, the clip latch stays.
    void Clear();
    void ResetClip() { clipped_ = false; }

    double decibels() const { return decibels_; }
    // kFloorDecibels: no mark.
    double holdDecibels() const { return holdDecibels_; }
    bool clipped() const { return clipped_; }

  private:
    double decibels_ = kFloorDecibels;
    double holdDecibels_ = kFloorDecibels;
    qint64 holdSinceMs_ = 0;
    std::optional<qint64> lastMs_; // of the last peak shown since the bar was empty
    bool clipped_ = false;
};
