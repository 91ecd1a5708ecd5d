#pragma once

#include <optional>

// Recording that starts on sound: Record waits until the level reaches the
// threshold, and keeps the sound just before it.
struct SoundActivation {
    double thresholdDb = -40;
    // Seconds below the threshold after which the recording ends; none: it
    // goes on until it is stopped.
    std::optional<double> stopAfterSilenceSeconds;
    // After it ends on silence, the next sound starts a new file.
    bool waitAgain = false;
    bool operator==(const SoundActivation&) const = default;
};

// The sound kept from before the level reached the threshold, so that the
// first syllable or note is not cut.
inline constexpr double kPreRecordSeconds = 2;

// Cutting a long recording into parts that, joined end to end, hold exactly
// the sound of one recording.
struct SplitRule {
    enum class Kind { None, Minutes, Megabytes, Silence };
    Kind kind = Kind::None;
    // Minutes: the length of a part; Megabytes: its largest size (10^6
    // bytes); Silence: the seconds below the threshold that end a part.
    double amount = 0;
    bool operator==(const SplitRule&) const = default;
};
