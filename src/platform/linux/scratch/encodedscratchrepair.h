#pragma once

#include "core/formats/fileformats.h"

#include <QtGlobal>

#include <optional>

// Turning an encoded recording that a crash or a full disk cut short into a
// file that plays in its own format, in place and by reading no more than
// its head and its last few hundred kilobytes, so that even a recording of
// many hours is repaired at once. What a kill leaves:
//  - FLAC: STREAMINFO states no samples (the encoder writes the count only
//    when it finishes), and the last frame may be torn;
//  - Ogg Opus and Ogg Vorbis: no end-of-stream page, and the last page may
//    be torn;
//  - MP3: the first frame, which LAME keeps for its Info tag, is still
//    zeros, and the last frame may be torn.
// And what a kill leaves of a station recorded as it was broadcast:
//  - MP3 and AAC (ADTS): an ID3v2 tag, then frames, the last perhaps torn;
//  - Ogg: chains of streams, each with its headers, the last page perhaps
//    torn, no end-of-stream page.

enum class RepairMode {
    // The file is whole for good: a torn end is cut off and the stream is
    // ended (Ogg's end-of-stream flag).
    EndTheStream,
    // The file is still being written: the counts in its header are brought
    // up to date with the sound that reached it, and nothing is cut.
    StateTheSoundSoFar,
};

// The milliseconds of sound a locked file laid out as `container` holds
// once its header says so; nothing when it is not such a file or cannot be
// written, and then it is left as it was. WAV is the recorder's own header,
// not an encoder's: see UnsavedScratchFiles.
std::optional<qint64> RepairEncodedFile(int fd, Container container, RepairMode mode);
// The same for a recording in `format`.
std::optional<qint64> RepairEncodedFile(int fd, FileFormat format, RepairMode mode);

// The same for each format.
std::optional<qint64> RepairFlacFile(int fd, RepairMode mode);
std::optional<qint64> RepairOggFile(int fd, RepairMode mode);
std::optional<qint64> RepairMp3File(int fd, RepairMode mode);
std::optional<qint64> RepairAdtsFile(int fd, RepairMode mode);
