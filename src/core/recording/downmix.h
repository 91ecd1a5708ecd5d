#pragma once

#include "core/recording/audioformat.h"

#include <QtGlobal>

// Sound servers mix stereo down to mono each in their own way: PulseAudio
// averages the channels, PipeWire's mix is 3 dB louder. So that a mono
// recording holds the average whatever the server, the server is asked for
// 16-bit stereo and the program mixes it down itself; 8-bit sound is made
// here too, rounded to nearest rather than cut.

// The format the server is asked for to record in `format`: 16-bit stereo
// at its rate, which for a 16-bit stereo recording is its own.
AudioFormat CaptureFormat(const AudioFormat& format);

// Converts `frames` frames of interleaved 16-bit little-endian stereo at
// `stereo` into `format` at `out`, which has room for frames *
// format.bytesPerFrame() bytes; returns the bytes written. Mono is the
// average of the channels, 8-bit the 16-bit value over 256; both are rounded
// to nearest, halves away from zero, so that a sound and its inverse convert
// to opposites. Nothing is allocated.
qint64 Downmix(const void* stereo, qint64 frames, const AudioFormat& format, void* out);
