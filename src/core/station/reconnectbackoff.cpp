/*
 * Returns the current wait and doubles the next, up to kMostMs.
 */
#include "reconnectbackoff.h"

#include <algorithm>

qint64 ReconnectBackoff::Failed(qint64 streamedMs) {
    if (streamedMs >= kSteadyMs)
        next_ = kFirstMs;
    const qint64 wait = next_;
    next_ = std::min(next_ * 2, kMostMs);
    return wait;
}
