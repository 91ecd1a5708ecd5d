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

// A word of a unit file's command line, quoted the way systemd reads it.
QString SystemdQuoted(QString text) {
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    text.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + text + QLatin1Char('"');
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
    return DayNames(schedule.days).join(QLatin1Char(',')) + QStringLiteral(" *-*-* ") + time;
}

std::optional<Schedule> ScheduleFromCalendar(const QString& expression) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:((?:Mon|Tue|Wed|Thu|Fri|Sat|Sun)(?:,(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun))*) )?"
        "(\\*-\\*-\\*|\\d{4}-\\d{2}-\\d{2}) (\\d{2}):(\\d{2}):00$"));
    const QRegularExpressionMatch match = pattern.match(expression.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    Schedule schedule;
    schedule.time = QTime(match.captured(3).toInt(), match.captured(4).toInt());
    if (match.captured(2) != QLatin1String("*-*-*")) {
        schedule.date = QDate::fromString(match.captured(2), Qt::ISODate);
        if (!match.captured(1).isEmpty() || !schedule.date.isValid())
            return std::nullopt;
    } else if (!match.captured(1).isEmpty()) {
        schedule.repeat = Schedule::Repeat::Weekdays;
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

QString TimerUnitText(const Schedule& schedule, const QString& serviceName) {
    return QStringLiteral("[Unit]\n"
                          "Description=Tandix Audio Recorder: scheduled recording, %1\n"
                          "\n"
                          "[Timer]\n"
                          "OnCalendar=%2\n"
                          "Unit=%3\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=timers.target\n")
        .arg(DescribeSchedule(schedule), CalendarExpression(schedule), serviceName);
}

QString ServiceUnitText(const QString& executable, const QMap<QString, QString>& environment) {
    QString text = QStringLiteral("[Unit]\n"
                                  "Description=Tandix Audio Recorder: scheduled recording\n"
                                  "\n"
                                  "[Service]\n"
                                  "Type=simple\n");
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        text += QStringLiteral("Environment=") +
                SystemdQuoted(it.key() + QLatin1Char('=') + it.value()) + QLatin1Char('\n');
    text += QStringLiteral("ExecStart=") + SystemdQuoted(executable) + QLatin1Char('\n');
    return text;
}

std::optional<Schedule> ScheduleFromTimerUnit(const QString& text) {
    static const QRegularExpression onCalendar(QStringLiteral("^OnCalendar=(.*)$"),
                                               QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = onCalendar.match(text);
    return match.hasMatch() ? ScheduleFromCalendar(match.captured(1)) : std::nullopt;
}
