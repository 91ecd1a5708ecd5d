#pragma once

#include "core/recording/audioformat.h"

#include <QtGlobal>

#include <array>
#include <optional>

// The 80-byte header of an unsaved recording: RIFF or RF64 (12 bytes), a JUNK
// chunk that becomes ds64 past the RIFF limit (8 + 28), fmt (8 + 16) and the
// head of the data chunk (8). The recorder writes it and a later start reads
// it back, so both go through these two functions.
inline constexpr int kScratchHeaderSize = 80;
// The largest size a RIFF WAV can state; a longer recording is RF64.
inline constexpr qint64 kRiffLimit = 0xFFFFFFFFLL;
using ScratchHeader = std::array<char, kScratchHeaderSize>;

// The header of `dataBytes` of sound in `format`. `padded`: a finished file,
// whose odd sound is followed by a pad byte that the RIFF size counts. Past
// `riffLimit` bytes of file the header takes the RF64 form.
ScratchHeader MakeScratchHeader(const AudioFormat& format, quint64 dataBytes, bool padded,
                                qint64 riffLimit);

struct ScratchSound {
    AudioFormat format;
    quint64 bytes = 0; // as the header states it
};

// The format and stated sound of a header of this layout; nothing for any other.
std::optional<ScratchSound> ReadScratchHeader(const ScratchHeader& header);
