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
    int kbps = 0;
    int channels = 0;
    bool protectedByCrc = false; // a CRC follows the header

    // Whether frames of both headers belong to one stream: a stream may
    // change its bitrate from frame to frame, nothing else.
    bool sameStream(const MpegHeader& other) const;
    // Frames of this header are this long on average (a padding byte or
    // slot in some of them).
    double averageLength() const;
};
// The header at data[0]; version 0 when none is there (4 bytes needed).
MpegHeader ReadMpegHeader(const uchar* data, qint64 room);
// Where a Xing or Info tag starts in a layer III frame of `header`: after the
// header, its CRC and the side information.
int MpegInfoTagOffset(const MpegHeader& header);

// What an ADTS header tells besides its length.
struct AdtsHeader {
    int samplesPerSecond = 0; // of the AAC core: half the output rate of HE-AAC
    int samplesPerFrame = 0;
    int channels = 0; // 0: the stream's own configuration says
};
// The header at data[0]; no samples when none is there (7 bytes needed).
AdtsHeader ReadAdtsHeader(const uchar* data, qint64 room);

// The bytes an ID3v2 tag at data[0] takes with its header and footer: 0 when
// none starts there, -1 when `room` is too short to tell (10 bytes needed).
qint64 Id3v2TagLength(const uchar* data, qint64 room);

// Whether an Ogg page starts a logical stream (its BOS flag).
bool OggPageBeginsStream(const uchar* page);
