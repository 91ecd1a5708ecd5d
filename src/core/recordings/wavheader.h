#pragma once

#include <QtGlobal>

#include <optional>

class QIODevice;

// What a WAV file's header says of its sound. Read from RIFF/WAVE files and
// from their 64-bit form RF64 (also called BW64), chunk by chunk.
struct WavHeader {
    enum Tag { kPcm = 1, kFloat = 3, kALaw = 6, kMuLaw = 7, kExtensible = 0xFFFE };

    int formatTag = 0; // an extensible file's sub-format in its place
    int channels = 0;
    int samplesPerSecond = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
    qint64 bytesPerSecond = 0;
    // The sound bytes the file holds; nothing when it has no data chunk.
    std::optional<qint64> dataBytes;

    // The length of the sound; nothing when the header does not tell it.
    std::optional<qint64> Milliseconds() const;
};

// The header of the WAV file in `file` (open, seekable), read from its start.
// Nothing for a file that is not WAV or whose format chunk is missing, cut
// short or nonsense. The sizes the file claims are not trusted: a data size
// of 0 or 0xFFFFFFFF, which a recording still being written or killed midway
// leaves, and one past the end of the file, give the bytes the file holds.
std::optional<WavHeader> ReadWavHeader(QIODevice& file);
