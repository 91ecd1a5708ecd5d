#pragma once

#include "audioformat.h"

// The recording qualities offered in the main window.
enum class Quality { Telephone, Radio, CD };

// The format of a quality: 11025, 22050 or 44100 Hz; stereo is 16-bit, mono
// 8-bit.
AudioFormat FormatFor(Quality quality, bool stereo);
