/*
 * Answers Clock from the system: the local date and time, and milliseconds of the steady clock for
 * measuring intervals.
 */
#pragma once

#include "core/system/clock.h"

#include <chrono>

class SystemClock : public Clock {
  public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    qint64 MonotonicMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};
