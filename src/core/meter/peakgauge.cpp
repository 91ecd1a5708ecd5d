/*
 * Tracks the lowest and highest sample of each channel as bytes arrive, for mono or stereo PCM in
 * 8-bit unsigned or 16-bit signed samples. Add completes a frame split across calls in partial_
 * before scanning the whole frames. ScanFrames picks the Scan instance for the format and counts
 * the frames. Take turns the extremes into peak fractions and clip flags, resets them, and derives
 * its milliseconds from a running total so that rounding loses no time.
 */
#include "peakgauge.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

struct Unsigned8 {
    static constexpr int kBytes = 1;
    static constexpr int kFullScale = 128;
    // Unsigned 8-bit silence is 128, so values run from -128 to 127.
    static int Read(const unsigned char* at) { return int(*at) - 128; }
};

struct Signed16 {
    static constexpr int kBytes = 2;
    static constexpr int kFullScale = 32768;
    static int Read(const unsigned char* at) {
        std::int16_t value;
        std::memcpy(&value, at, sizeof value); // little-endian, as the machine
        return value;
    }
};

template <typename Sample> float Fraction(int lowest, int highest) {
    // The larger swing from zero wins: a lowest of -16384 and a highest of 8000 give 16384 / 32768
    // = 0.5.
    return float(std::max(-lowest, highest)) / float(Sample::kFullScale);
}

// Full scale is reached at either end: the lowest value, or the highest.
template <typename Sample> bool Clipped(int lowest, int highest) {
    // The positive end is the largest value the format holds, one short of kFullScale: 127 for
    // 8-bit, 32767 for 16-bit.
    return lowest <= -Sample::kFullScale || highest >= Sample::kFullScale - 1;
}

} // namespace

PeakGauge::PeakGauge(const AudioFormat& format)
    : format_(format), bytesPerFrame_(format.bytesPerFrame()) {
}

void PeakGauge::Add(const void* data, qint64 bytes) {
    const auto* at = static_cast<const unsigned char*>(data);
    if (partialBytes_ > 0) {
        // A frame left over from the last piece is filled first. If this piece is too short to
        // finish it, the bytes are kept and nothing is scanned.
        const int missing = int(std::min<qint64>(bytesPerFrame_ - partialBytes_, bytes));
        std::memcpy(partial_.data() + partialBytes_, at, size_t(missing));
        partialBytes_ += missing;
        at += missing;
        bytes -= missing;
        if (partialBytes_ < bytesPerFrame_)
            return;
        ScanFrames(partial_.data(), 1);
        partialBytes_ = 0;
    }
    // Stereo 16-bit frames are 4 bytes, so 10 bytes give 2 frames plus 2 bytes held for the next
    // Add. partial_ has room for 4.
    const qint64 frames = bytes / bytesPerFrame_;
    ScanFrames(at, frames);
    partialBytes_ = int(bytes - frames * bytesPerFrame_);
    std::memcpy(partial_.data(), at + frames * bytesPerFrame_, size_t(partialBytes_));
}

void PeakGauge::ScanFrames(const unsigned char* data, qint64 frames) {
    if (frames <= 0)
        return;
    // 8 bits chooses Unsigned8 and every other size Signed16; one channel chooses the mono scan
    // and every other count the stereo one.
    if (format_.bitsPerSample == 8)
        format_.channels == 1 ? Scan<1, Unsigned8>(data, frames) : Scan<2, Unsigned8>(data, frames);
    else
        format_.channels == 1 ? Scan<1, Signed16>(data, frames) : Scan<2, Signed16>(data, frames);
    frames_ += frames;
    // frames_ is cleared by Take, while totalFrames_ keeps growing.
    totalFrames_ += frames;
}

// The lowest and highest value of each channel: two comparisons a sample,
// without branches the compiler cannot turn into min and max.
template <int Channels, typename Sample>
void PeakGauge::Scan(const unsigned char* data, qint64 frames) {
    std::array<int, Channels> lowest;
    std::array<int, Channels> highest;
    for (int channel = 0; channel < Channels; ++channel) {
        // Starting from the stored extremes lets several scans before a Take widen one range.
        lowest[channel] = lowest_[channel];
        highest[channel] = highest_[channel];
    }
    for (qint64 frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < Channels; ++channel) {
            const int value = Sample::Read(data + (frame * Channels + channel) * Sample::kBytes);
            lowest[channel] = std::min(lowest[channel], value);
            highest[channel] = std::max(highest[channel], value);
        }
    }
    for (int channel = 0; channel < Channels; ++channel) {
        lowest_[channel] = lowest[channel];
        highest_[channel] = highest[channel];
    }
}

qint64 PeakGauge::ms() const {
    // Whole milliseconds of the frames since the last Take, rounded down.
    return frames_ * 1000 / format_.samplesPerSecond;
}

AudioLevels PeakGauge::Take() {
    AudioLevels levels;
    levels.channels = format_.channels;
    for (int channel = 0; channel < format_.channels; ++channel) {
        const int lowest = lowest_[channel];
        const int highest = highest_[channel];
        if (format_.bitsPerSample == 8) {
            levels.peaks[channel] = Fraction<Unsigned8>(lowest, highest);
            levels.clipped[channel] = Clipped<Unsigned8>(lowest, highest);
        } else {
            levels.peaks[channel] = Fraction<Signed16>(lowest, highest);
            levels.clipped[channel] = Clipped<Signed16>(lowest, highest);
        }
    }
    // Each Take gives the total so far less what earlier Takes gave. At 44100 frames per second,
    // Takes after 100 frames and then 341 more report 2 ms and then 8 ms, since 441 frames make 10
    // ms.
    const qint64 totalMs = totalFrames_ * 1000 / format_.samplesPerSecond;
    levels.ms = totalMs - takenMs_;
    takenMs_ = totalMs;
    frames_ = 0;
    // The extremes go back to 0, so each period's range includes silence.
    lowest_ = {};
    highest_ = {};
    return levels;
}
