#pragma once

#include "audiolevels.h"
#include "core/recording/audioformat.h"

#include <array>

// Measures the peaks of a stream of sound in one format, as it arrives in
// pieces of any size: a frame split between two pieces counts once, whole.
class PeakGauge {
  public:
    explicit PeakGauge(const AudioFormat& format = {});

    void Add(const void* data, qint64 bytes);
    // Sound measured since the last Take.
    qint64 ms() const;
    // The levels since the last Take, and a fresh start. Their lengths add up
    // to the sound measured, to the millisecond, however it was cut.
    AudioLevels Take();

  private:
    template <int Channels, typename Sample> void Scan(const unsigned char* data, qint64 frames);
    void ScanFrames(const unsigned char* data, qint64 frames);

    AudioFormat format_;
    int bytesPerFrame_;
    // Sample values centred on silence: 8-bit ones less 128.
    std::array<int, AudioLevels::kMaxChannels> lowest_{};
    std::array<int, AudioLevels::kMaxChannels> highest_{};
    qint64 frames_ = 0;      // since the last Take
    qint64 totalFrames_ = 0; // since the start
    qint64 takenMs_ = 0;     // handed out by Take so far
    std::array<unsigned char, 4> partial_{};
    int partialBytes_ = 0; // of a frame that the next piece completes
};
