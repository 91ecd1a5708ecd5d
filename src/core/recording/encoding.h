#pragma once

#include "core/formats/fileformats.h"

#include <QString>

// A file format and its one setting: the bitrate in kbit/s for Opus and MP3,
// the quality 0..10 for Vorbis, the compression 0..8 for FLAC; none for WAV.
// The formats and the levels each offers are in core/formats/fileformats.h.
struct Encoding {
    FileFormat format = FileFormat::Wav;
    int level = 0;

    bool operator==(const Encoding&) const = default;
};

// The format with its standard level.
Encoding StandardEncoding(FileFormat format);
// `encoding` with a level the format offers: the nearest one when it offers
// others, 0 when it has none.
Encoding Checked(const Encoding& encoding);
// "Opus 96 kbit/s", "FLAC", "WAV".
QString EncodingDescription(const Encoding& encoding);

// Opus codes sound at 8, 12, 16, 24 or 48 kHz only: the rate a recording in
// `format` asked for at `rate` is made at (the sound server converts).
int RecordingRate(FileFormat format, int rate);
