#pragma once

#include "core/formats/fileformats.h"

#include <QString>

#include <functional>
#include <optional>

// What a recording's file tells of its sound, for the list of recordings.
struct RecordingSound {
    std::optional<qint64> milliseconds; // nothing when the file does not tell
    int samplesPerSecond = 0;
    int channels = 0; // 0: not told
    // How each sample is stored where the format keeps samples ("16-bit",
    // "32-bit float", "µ-law", "compressed" for a WAV of ADPCM); empty for
    // the formats that code sound rather than samples.
    QString samples;
};

// Reads the sound of the regular file at `path`, whose ending says it is
// laid out as `container`; nothing when it cannot be read. Called on a
// worker thread, for one file at a time.
using SoundReader =
    std::function<std::optional<RecordingSound>(const QString& path, Container container)>;

// The core's own reader: a WAV file's header (RIFF or RF64), and the frames
// of MPEG audio and of AAC in ADTS (see framedsound.h). Nothing for FLAC and
// Ogg: the platform's reader reads those, and falls back on this one.
std::optional<RecordingSound> ReadSoundFromHeaders(const QString& path, Container container);

// As the list of recordings shows it, after the format's `caption`:
// "WAV, 44.1 kHz, 16-bit stereo", "Ogg Opus, 48 kHz, stereo".
QString DescribeSound(const QString& caption, const RecordingSound& sound);
