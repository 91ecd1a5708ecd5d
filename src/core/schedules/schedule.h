#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

// When the program is to be started for a recording: once, every day, or on
// chosen days of the week, at a time of day.
struct Schedule {
    enum class Repeat { Once, Daily, Weekdays };
    Repeat repeat = Repeat::Once;
    QDate date; // Once only
    QTime time;
    QList<Qt::DayOfWeek> days; // Weekdays only, Monday first

    bool operator==(const Schedule&) const = default;
};

// systemd's calendar expression: "2026-12-24 20:00:00", "*-*-* 20:00:00",
// "Mon,Wed *-*-* 20:00:00".
QString CalendarExpression(const Schedule& schedule);
std::optional<Schedule> ScheduleFromCalendar(const QString& expression);
// For people: "Once on Thu 24 Dec 2026 at 20:00", "Daily at 20:00",
// "Mon, Wed at 20:00".
QString DescribeSchedule(const Schedule& schedule);
