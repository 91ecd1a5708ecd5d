/*
 * Combines two consecutive level readings into one that covers both, keeping the louder peaks and
 * any clip.
 */
#include "audiolevels.h"

#include <algorithm>

void AudioLevels::Merge(const AudioLevels& next) {
    channels = std::max(channels, next.channels);
    for (int channel = 0; channel < kMaxChannels; ++channel) {
        peaks[channel] = std::max(peaks[channel], next.peaks[channel]);
        clipped[channel] = clipped[channel] || next.clipped[channel];
    }
    ms += next.ms;
}
