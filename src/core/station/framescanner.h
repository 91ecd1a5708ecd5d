#pragma once

#include "streamsniffer.h"

#include <QByteArray>

#include <functional>

// Cuts a station's bytes, in whatever pieces they arrive, into whole frames
// (MPEG audio, ADTS) or pages (Ogg). What lies between frames once the first
// has been found is handed on too, so that nothing of the stream is lost;
// what comes before the first frame of a connection is dropped, as is a
// frame torn by the end of the connection. Lost sync is found again by the
// next header that is followed by another.
class FrameScanner {
  public:
    struct Piece {
        const char* data = nullptr;
        qint64 size = 0;
        qint64 offset = 0;       // of its first byte, in the connection's bytes
        bool frame = false;      // a whole frame or page; false: bytes between frames
        bool chainStart = false; // Ogg: the first page of a new chain of streams
    };
    using Take = std::function<void(const Piece&)>;

    explicit FrameScanner(StreamCodec codec);

    // The bytes that follow start a new connection, counted from 0.
    void StartConnection();
    // Hands `take` each whole frame and each run of bytes between frames
    // that `data` completes; the pieces point into the scanner's buffer and
    // are good until `take` returns.
    void Feed(const char* data, qint64 size, const Take& take);

  private:
    qint64 LengthAt(const uchar* data, qint64 room) const;

    StreamCodec codec_;
    QByteArray pending_;   // the bytes not handed on yet: at most a frame and a header
    qint64 pendingAt_ = 0; // the connection offset of pending_[0]
    bool synced_ = false;  // the last piece handed on was a frame
    bool anyFrame_ = false;
    bool lastBeganStream_ = false; // Ogg: the last page had the BOS flag
};
