#pragma once

#include <QDateTime>

// The current local date and time.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
};
