#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

// The last bytes of sound passed by, in a buffer of fixed size: what is kept
// while a recording waits for sound, so that it can begin a little before
// the sound did. Allocates only in SetCapacity.
class SoundRing {
  public:
    void SetCapacity(qint64 bytes);
    void Push(const char* data, qint64 bytes);
    void Clear() { size_ = 0; }
    qint64 size() const { return size_; }
    // Hands the last `bytes` kept (at most size()) to `take`, oldest first,
    // in one or two pieces.
    void TakeLast(qint64 bytes, const std::function<void(const char*, qint64)>& take) const;

  private:
    std::vector<char> buffer_;
    qint64 end_ = 0; // where the next byte goes
    qint64 size_ = 0;
};
