#pragma once

#include <QtGlobal>

// How long to wait before connecting to a station again: twice as long
// after each failure, up to a bound, and from the start again once a
// connection has carried the stream for a while (a station that drops now
// and then is retried at once, one that is down is not hammered).
class ReconnectBackoff {
  public:
    static constexpr qint64 kFirstMs = 1000;
    static constexpr qint64 kMostMs = 30000;
    // A connection that carried the stream this long was a good one.
    static constexpr qint64 kSteadyMs = 60000;

    // The wait before the next try, after a connection that carried the
    // stream for `streamedMs` (0: it never did).
    qint64 Failed(qint64 streamedMs);

  private:
    qint64 next_ = kFirstMs;
};
