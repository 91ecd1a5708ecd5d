#pragma once

#include "core/system/clock.h"

// A clock that shows the time the test sets.
class FakeClock : public Clock {
  public:
    QDateTime Now() const override { return now; }
    qint64 MonotonicMs() const override { return monotonicMs; }
    QDateTime now = QDateTime(QDate(2006, 3, 14), QTime(21, 5));
    qint64 monotonicMs = 0;
};
