/*
 * Builds the minute-limit choices and turns entry text and milliseconds into the numbers and
 * elapsed text the window shows.
 */
#include "minutes.h"

QStringList MinutesEntries() {
    QStringList entries;
    for (int m = 1; m <= 60; ++m)
        entries << QString::number(m);
    for (int m = 65; m <= 240; m += 5)
        entries << QString::number(m);
    for (int m = 255; m <= 990; m += 15)
        entries << QString::number(m);
    entries << QStringLiteral("1000");
    return entries;
}

std::optional<double> MinutesFromText(const QString& text) {
    bool isNumber = false;
    const double minutes = text.toDouble(&isNumber);
    return isNumber ? std::optional<double>(minutes) : std::nullopt;
}

int NearestSeconds(qint64 milliseconds) {
    constexpr qint64 kHalfSecond = 500;
    // Adding half a second before the integer division rounds halves up: 1499 ms gives 1, 1500 ms
    // gives 2.
    return static_cast<int>((milliseconds + kHalfSecond) / 1000);
}

QString FormatElapsed(qint32 seconds) {
    // The seconds always take two digits: 5 gives ":05", 3661 gives "61:01".
    const QString rest = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds <= 59)
        return QLatin1Char(':') + rest;
    return QString::number(seconds / 60) + QLatin1Char(':') + rest;
}
