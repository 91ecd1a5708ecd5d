#pragma once

// A linear PCM recording format: unsigned 8-bit or signed 16-bit samples, one
// or two channels, at a rate the audio server converts to exactly.
struct AudioFormat {
    static constexpr int kLowestRate = 8000;
    static constexpr int kHighestRate = 192000;

    int samplesPerSecond = 11025;
    int channels = 1;
    int bitsPerSample = 8;

    int bytesPerFrame() const { return channels * bitsPerSample / 8; }
    int bytesPerSecond() const { return samplesPerSecond * bytesPerFrame(); }
    // Whether a recording can be made in this format.
    bool valid() const {
        return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
               samplesPerSecond >= kLowestRate && samplesPerSecond <= kHighestRate;
    }
    bool operator==(const AudioFormat&) const = default;
};
