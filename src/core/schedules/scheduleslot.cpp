/*
 * Finds a schedule's starts around a moment by stepping one day at a time through at most eight
 * dates: today and the seven around it. NextStart walks forward from today and LastStart walks
 * backward. DecideSlot builds on LastStart to tell how much of the latest slot is still left to
 * record.
 */
#include "scheduleslot.h"

namespace {

// A start that is a week old is a slot long over: a week covers every
// repeating schedule, and a single start that old is not caught up.
constexpr int kDaysLooked = 7;

bool StartsOn(const Schedule& schedule, const QDate& date) {
    switch (schedule.repeat) {
    case Schedule::Repeat::Once:
        return date == schedule.date;
    case Schedule::Repeat::Daily:
        return true;
    case Schedule::Repeat::Weekdays:
        break;
    }
    // Weekdays uses the schedule's chosen days, which are compared against Qt's numbering of 1 for
    // Monday through 7 for Sunday.
    return schedule.days.contains(Qt::DayOfWeek(date.dayOfWeek()));
}

} // namespace

std::optional<QDateTime> NextStart(const Schedule& schedule, const QDateTime& now) {
    // Day 0 is today, so a start later today is found before tomorrow's. A Once schedule dated
    // more than seven days ahead gives no start.
    for (int day = 0; day <= kDaysLooked; ++day) {
        const QDate date = now.date().addDays(day);
        const QDateTime start(date, schedule.time);
        if (StartsOn(schedule, date) && start > now)
            return start;
    }
    return std::nullopt;
}

std::optional<QDateTime> LastStart(const Schedule& schedule, const QDateTime& now) {
    for (int day = 0; day <= kDaysLooked; ++day) {
        const QDate date = now.date().addDays(-day);
        const QDateTime start(date, schedule.time);
        if (StartsOn(schedule, date) && start <= now)
            return start;
    }
    return std::nullopt;
}

SlotDecision DecideSlot(const Schedule& schedule, double minutes, const QDateTime& now) {
    SlotDecision decision;
    const std::optional<QDateTime> start = LastStart(schedule, now);
    if (!start)
        return decision;
    decision.slotStart = *start;
    const QDateTime end = start->addMSecs(static_cast<qint64>(minutes * 60000));
    // For example, a 60-minute slot starting at 15:00 and checked at 15:45 leaves 900000 ms.
    // Checked at 16:05 the difference is negative, so it is clamped to 0 and nothing is recorded.
    decision.remainingMs = std::max<qint64>(0, now.msecsTo(end));
    decision.record = decision.remainingMs > 0;
    return decision;
}
