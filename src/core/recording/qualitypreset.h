#pragma once

#include "audioformat.h"

#include <QString>

#include <optional>

// The recording qualities offered in the main window.
enum class Quality { Telephone, Radio, CD };

// The format of a quality: 11025, 22050 or 44100 Hz; stereo is 16-bit, mono
// 8-bit.
AudioFormat FormatFor(Quality quality, bool stereo);

// The quality whose format this is, with its channels; none for another
// format.
std::optional<Quality> QualityOf(const AudioFormat& format);

// The quality and channels a format is recorded in, as the window names them
// ("CD stereo", "Telephone mono"); a format of no quality by its rate and
// sample size ("48000 Hz 16-bit stereo").
QString FormatDescription(const AudioFormat& format);
