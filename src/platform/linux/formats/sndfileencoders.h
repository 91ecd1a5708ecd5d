#pragma once

#include "core/formats/fileformats.h"
#include "core/recording/audioformat.h"

#include <QList>

// How libsndfile 1.2 writes each format the program records in: the
// platform's one table of encoders, a row for each encoded row of the core's
// table of formats (core/formats/fileformats.h).
struct SndfileEncoder {
    FileFormat format;
    int major;        // SF_FORMAT_FLAC, SF_FORMAT_OGG, ...
    int subformat;    // of 16-bit PCM, and of what the encoder makes of it
    int subformat8;   // of 8-bit PCM
    QList<int> rates; // the rates the encoder takes; empty: any
    // libsndfile's one compression level, 0.0 to 1.0, for the format's level.
    double (*compression)(int level, const AudioFormat& pcm);
    // The tags go into an ID3v2 tag ahead of the sound, which libsndfile does
    // not write for the format; otherwise libsndfile writes them.
    bool id3Tag;
    bool constantBitrate; // asked for, since libsndfile's choice varies it
    bool oggPageLatency;  // the encoder's pages are made short (see EncodedScratchFile)
};

// The encoder of `format`; null for WAV, whose PCM is written as it comes.
const SndfileEncoder* EncoderOf(FileFormat format);
// libsndfile's format word for sound of `pcm` in the encoder's format.
int FormatWord(const SndfileEncoder& encoder, const AudioFormat& pcm);
// Whether the encoder takes sound at `rate`.
bool RateAllowed(const SndfileEncoder& encoder, int rate);
// The compression level, within 0.0..1.0, that gives the format's `level`.
double CompressionLevel(const SndfileEncoder& encoder, int level, const AudioFormat& pcm);
