#pragma once

#include <QtGlobal>

// The framing of the stream formats that stations send, read from a frame's
// header alone. Each answers the length in bytes of the frame or page that
// starts at data[0]: 0 when `room` bytes are too few to tell, -1 when no
// frame starts there.

// MPEG-1, -2 and -2.5 audio, layers I to III. A free-format frame (bitrate
// index 0) says nothing of its length and counts as none.
qint64 MpegFrameLength(const uchar* data, qint64 room);
// AAC in ADTS frames.
qint64 AdtsFrameLength(const uchar* data, qint64 room);
// An Ogg page: its header, its segment table and the segments.
qint64 OggPageLength(const uchar* data, qint64 room);

// What a whole MPEG frame header tells besides its length.
struct MpegHeader {
    int version = 0; // 1: MPEG-1, 2: MPEG-2, 25: MPEG-2.5
    int layer = 0;
    int samplesPerSecond = 0;
    int samplesPerFrame = 0;
};
// The header at data[0]; version 0 when none is there (4 bytes needed).
MpegHeader ReadMpegHeader(const uchar* data, qint64 room);

// Whether an Ogg page starts a logical stream (its BOS flag).
bool OggPageBeginsStream(const uchar* page);
