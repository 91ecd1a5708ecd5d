#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Undoes HTTP/1.1 chunked transfer coding, which some servers send even to a
// client that asked in HTTP/1.0. Data may come in any pieces; holds at most
// one size or trailer line, and refuses a longer one.
class ChunkedDecoder {
  public:
    // The body bytes in `data`; what follows the last chunk is ignored.
    QByteArray Feed(QByteArrayView data);
    bool finished() const { return state_ == State::Done; }
    bool failed() const { return state_ == State::Bad; }

  private:
    enum class State { Size, Data, DataEnd, Trailer, Done, Bad };
    // Takes bytes up to a line feed into line_; true once it is whole.
    bool Line(QByteArrayView& data);
    void SizeLine();

    State state_ = State::Size;
    QByteArray line_;
    bool lineWhole_ = false; // line_ holds a whole line, already read
    qint64 left_ = 0;        // bytes of the current chunk still to come
};
