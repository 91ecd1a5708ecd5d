#pragma once

#include "audioformat.h"

#include <QString>

#include <optional>

// The recording qualities offered in the main window.
enum class Quality { Telephone, Radio, CD };

// The channel choices offered with them: mono in 8 bits, as always, or in
// 16 bits, which keeps quiet passages clean; stereo is 16-bit.
enum class Channels { Mono, Mono16, Stereo };

// The format of a quality: 11025, 22050 or 44100 Hz in the chosen channels.
AudioFormat FormatFor(Quality quality, Channels channels);
// Stereo, or mono in 8 bits.
AudioFormat FormatFor(Quality quality, bool stereo);

// The quality whose format this is, with any of its channels; none for
// another format.
std::optional<Quality> QualityOf(const AudioFormat& format);
// The channel choice whose channels and sample size these are; none for
// another (8-bit stereo, 24 bits).
std::optional<Channels> ChannelsOf(const AudioFormat& format);

// The quality and channels a format is recorded in, as the window names them
// ("CD stereo", "Telephone mono", "CD mono 16-bit"); a format of no quality
// by its rate and sample size ("48000 Hz 16-bit stereo").
QString FormatDescription(const AudioFormat& format);
