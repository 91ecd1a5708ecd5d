#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <array>

// How loud a stretch of sound was: the loudest sample of each channel as a
// fraction of full scale, and whether a sample reached full scale.
struct AudioLevels {
    static constexpr int kMaxChannels = 2;

    int channels = 0; // 0: nothing was measured
    // From 0 (silence) to 1 (full scale); the first channel is the left one.
    std::array<float, kMaxChannels> peaks{};
    std::array<bool, kMaxChannels> clipped{};
    qint64 ms = 0; // how much sound the levels cover

    // Adds the stretch that follows: the louder peak of each channel, a clip
    // in either, and both lengths.
    void Merge(const AudioLevels& next);
};

Q_DECLARE_METATYPE(AudioLevels)
