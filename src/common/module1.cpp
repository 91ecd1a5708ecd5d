/*
 * Formats seconds as minutes and two-digit seconds; for example, 65 gives "1:05".
 */
#include "module1.h"

QString FormatElapsed(qint32 seconds) {
    const QString rest = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds <= 59)
        return QLatin1Char(':') + rest;
    return QString::number(seconds / 60) + QLatin1Char(':') + rest;
}
