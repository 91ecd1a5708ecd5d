#pragma once

#include <QByteArray>

// The levels of the two channels of one meter buffer of 8-bit stereo PCM:
// the root mean square of (byte - 128) over each channel's bytes, from 0
// (silence, every byte 128) to 128 (every byte 0).
struct MeterLevel {
    float left;  // the first byte of each frame
    float right; // the second byte of each frame
};

MeterLevel MeasureLevel(const QByteArray& buffer);
