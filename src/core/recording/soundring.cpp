/*
 * Keeps the newest bytes pushed in a circular buffer. Push writes at end_ and wraps to the start,
 * and size_ grows until it reaches the capacity. TakeLast counts back from end_ to hand the kept
 * bytes out oldest first. Until SetCapacity gives the buffer a size, every push is dropped.
 */
#include "soundring.h"

#include <algorithm>
#include <cstring>

void SoundRing::SetCapacity(qint64 bytes) {
    buffer_.assign(static_cast<size_t>(std::max<qint64>(bytes, 0)), 0);
    end_ = size_ = 0;
}

void SoundRing::Push(const char* data, qint64 bytes) {
    const auto capacity = static_cast<qint64>(buffer_.size());
    if (capacity == 0)
        return;
    if (bytes >= capacity) { // only the newest bytes fit
        std::memcpy(buffer_.data(), data + bytes - capacity, static_cast<size_t>(capacity));
        end_ = 0;
        size_ = capacity;
        return;
    }
    // Worked: with capacity 10, end_ 8 and 5 bytes, 2 go to 8..9 and 3 go to 0..2, and end_
    // becomes 3.
    const qint64 first = std::min(bytes, capacity - end_);
    std::memcpy(buffer_.data() + end_, data, static_cast<size_t>(first));
    std::memcpy(buffer_.data(), data + first, static_cast<size_t>(bytes - first));
    end_ = (end_ + bytes) % capacity;
    size_ = std::min(size_ + bytes, capacity);
}

void SoundRing::TakeLast(qint64 bytes, const std::function<void(const char*, qint64)>& take) const {
    const auto capacity = static_cast<qint64>(buffer_.size());
    bytes = std::min(bytes, size_);
    if (bytes <= 0)
        return;
    const qint64 start = (end_ - bytes + capacity) % capacity;
    const qint64 first = std::min(bytes, capacity - start);
    take(buffer_.data() + start, first);
    if (bytes > first)
        take(buffer_.data(), bytes - first);
}
