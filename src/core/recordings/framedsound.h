#pragma once

#include "recordingsound.h"

#include <optional>

class QIODevice;

// The sound of a file of frames that each hold a known number of samples,
// read from the frames themselves with the parser that cuts a station's
// stream (core/station/framelength.h): exact where a length read from the
// bitrate would only guess, as with a station's variable bitrate. A leading
// ID3v2 tag is skipped, and so are bytes between frames and a frame torn by
// the end of the file. Out of step, a header counts only when another
// follows where it says (or the file ends there). Rate and channels are the
// first frame's. `file` is open and seekable.

// MPEG audio, layers I to III. A Xing or Info tag in the first frame, as LAME
// writes, gives the count of the frames after it, without the encoder's
// delay and padding where it tells them; without one, the frames are counted.
std::optional<RecordingSound> ReadMpegSound(QIODevice& file);
// AAC in ADTS frames, 1024 samples to each of a frame's blocks.
std::optional<RecordingSound> ReadAdtsSound(QIODevice& file);
