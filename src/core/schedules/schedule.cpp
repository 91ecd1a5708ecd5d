/*
 * Turns a Schedule into the calendar expression a systemd timer's OnCalendar line takes, reads
 * such an expression back, and describes a schedule for people. ScheduleFromCalendar reads the
 * shapes CalendarExpression writes: a date, "*-*-*", or day names before "*-*-*", each followed by
 * a time whose seconds are 00. Both writer and describer name weekdays from the same table, which
 * starts on Monday.
 */
#include "schedule.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace {

const char* const kDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

QStringList DayNames(const QList<Qt::DayOfWeek>& days) {
    QStringList names;
    for (Qt::DayOfWeek day : days)
        names << QLatin1String(kDayNames[int(day) - 1]);
    return names;
}

} // namespace

QString CalendarExpression(const Schedule& schedule) {
    const QString time = schedule.time.toString(QStringLiteral("HH:mm:00"));
    switch (schedule.repeat) {
    case Schedule::Repeat::Once:
        return schedule.date.toString(Qt::ISODate) + QLatin1Char(' ') + time;
    case Schedule::Repeat::Daily:
        return QStringLiteral("*-*-* ") + time;
    case Schedule::Repeat::Weekdays:
        break;
    }
    // Weekdays falls through to here, so days {Monday, Wednesday} at 20:00 give "Mon,Wed *-*-*
    // 20:00:00".
    return DayNames(schedule.days).join(QLatin1Char(',')) + QStringLiteral(" *-*-* ") + time;
}

std::optional<Schedule> ScheduleFromCalendar(const QString& expression) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:((?:Mon|Tue|Wed|Thu|Fri|Sat|Sun)(?:,(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun))*) )?"
        "(\\*-\\*-\\*|\\d{4}-\\d{2}-\\d{2}) (\\d{2}):(\\d{2}):00$"));
    // Capture 1 holds the day names, 2 the date or "*-*-*", 3 the hours and 4 the minutes.
    const QRegularExpressionMatch match = pattern.match(expression.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    Schedule schedule;
    schedule.time = QTime(match.captured(3).toInt(), match.captured(4).toInt());
    if (match.captured(2) != QLatin1String("*-*-*")) {
        schedule.date = QDate::fromString(match.captured(2), Qt::ISODate);
        // Day names in front of a fixed date are refused, and so is a date that does not exist,
        // such as 2026-02-30.
        if (!match.captured(1).isEmpty() || !schedule.date.isValid())
            return std::nullopt;
    } else if (!match.captured(1).isEmpty()) {
        schedule.repeat = Schedule::Repeat::Weekdays;
        // Each name is matched against the table, and its position plus one gives its
        // Qt::DayOfWeek.
        for (const QString& name : match.captured(1).split(QLatin1Char(',')))
            for (int day = 1; day <= 7; ++day)
                if (name == QLatin1String(kDayNames[day - 1]))
                    schedule.days << Qt::DayOfWeek(day);
    } else {
        schedule.repeat = Schedule::Repeat::Daily;
    }
    return schedule;
}

QString DescribeSchedule(const Schedule& schedule) {
    const QString at = QStringLiteral(" at ") + schedule.time.toString(QStringLiteral("HH:mm"));
    switch (schedule.repeat) {
    case Schedule::Repeat::Once:
        return QStringLiteral("Once on ") +
               QLocale::c().toString(schedule.date, QStringLiteral("ddd d MMM yyyy")) + at;
    case Schedule::Repeat::Daily:
        return QStringLiteral("Daily") + at;
    case Schedule::Repeat::Weekdays:
        break;
    }
    return DayNames(schedule.days).join(QLatin1String(", ")) + at;
}
