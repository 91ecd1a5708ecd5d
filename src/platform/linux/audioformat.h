#pragma once

// A linear PCM recording format: unsigned 8-bit or signed 16-bit samples.
struct AudioFormat {
    int samplesPerSecond = 11025;
    int channels = 1;
    int bitsPerSample = 8;

    int bytesPerFrame() const { return channels * bitsPerSample / 8; }
    int bytesPerSecond() const { return samplesPerSecond * bytesPerFrame(); }
    bool operator==(const AudioFormat&) const = default;
};
