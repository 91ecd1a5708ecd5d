#pragma once

#include "schedule.h"

#include <QDateTime>

#include <optional>

// The next start of a schedule after `now`; unset when it starts no more
// (a single start that has passed).
std::optional<QDateTime> NextStart(const Schedule& schedule, const QDateTime& now);
// The latest start of a schedule at or before `now`, looking back a week at
// most; unset when there is none.
std::optional<QDateTime> LastStart(const Schedule& schedule, const QDateTime& now);

// What a run that starts at `now` records of its slot: the slot is the
// latest start and its length, so a late start (the computer was off or
// asleep) records only the rest of the slot, and a slot that has ended is
// not recorded.
struct SlotDecision {
    bool record = false;
    QDateTime slotStart; // invalid when the schedule had no start yet
    qint64 remainingMs = 0;
};
SlotDecision DecideSlot(const Schedule& schedule, double minutes, const QDateTime& now);
