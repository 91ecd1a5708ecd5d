#pragma once

#include "core/recording/audioformat.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

// 16-bit stereo sound as a server hands it over, converted into a
// recording's format piece by piece (see Downmix). A piece need not hold
// whole frames: the part of a frame at its end waits for the next piece.
class DownmixStream {
  public:
    explicit DownmixStream(const AudioFormat& format);

    // The next piece of sound, converted; valid until the next call. The
    // buffer it is made in grows to the largest piece once and is reused.
    QByteArrayView Take(const void* data, qint64 bytes);
    // `bytes` of sound that the server could not capture: the frames they
    // cover are left out, and the next piece is read from where the hole
    // ends.
    void Skip(qint64 bytes);
    // A new stream begins on a whole frame: a part of a frame from the one
    // before is dropped.
    void Restart();

  private:
    static constexpr int kFrameBytes = 4;

    AudioFormat format_;
    std::vector<uchar> buffer_;
    uchar partial_[kFrameBytes] = {}; // the start of a frame cut off by a piece's end
    int partialBytes_ = 0;
    qint64 skipBytes_ = 0; // the rest of a frame that a hole began
};
