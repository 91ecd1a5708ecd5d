#pragma once

#include <QDateTime>

// The current local date and time, and a clock for measuring durations.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
    // Milliseconds from some fixed moment; never goes back, whatever the
    // user or the network does to the date and time.
    virtual qint64 MonotonicMs() const = 0;
};
