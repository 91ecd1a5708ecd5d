/*
 * Builds a recording's file names from its start and stop times, and finds a name that a folder
 * does not yet hold by adding letters or a number.
 */
#include "recordingname.h"

#include "core/files/paths.h"

QString StartStamp(const QDateTime& start) {
    return start.toString(QStringLiteral("MM-dd-yyyy")) + QLatin1Char('_') +
           start.toString(QStringLiteral("HH:mm"));
}

QString StopTime(const QDateTime& stop) {
    return stop.toString(QStringLiteral("HH-mm"));
}

QString BaseName(const QString& startStamp, const QString& stopTime) {
    QString stamp = startStamp;
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    // For a start at 14:05 and a stop at 15-30, the name ends in "_14-05to15-30".
    return QStringLiteral("TandixRecording_") + stamp + QStringLiteral("to") + stopTime;
}

QString RecoveredBaseName(const QDateTime& started, const QDateTime& lastSound, bool marked) {
    const QString base = BaseName(StartStamp(started), StopTime(lastSound));
    return marked ? base + QStringLiteral("_recovered") : base;
}

QString NameSuffix(int index) {
    if (index <= 0)
        return QString();
    // Index 1 is "B": letters counted from A = 1 without a zero digit.
    QString letters;
    // For index 1, n is 2, which gives "B". For index 26, n is 27: it gives "A", then n is 1 and
    // gives another "A", so the result is "AA".
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString FreeName(const QString& folder, const QString& base, const QString& ending) {
    // Only a free name ends the loop.
    for (int index = 0;; ++index) {
        const QString name = base + NameSuffix(index);
        if (!FileExists(JoinPath(folder, name + '.' + ending)))
            return name;
    }
}

QString FreeTitleName(const QString& folder, const QString& base, const QString& ending) {
    for (int number = 1;; ++number) {
        // The first try is the plain base, and the numbers start at 2.
        const QString name = number == 1 ? base : base + QStringLiteral(" (%1)").arg(number);
        if (!FileExists(JoinPath(folder, name + '.' + ending)))
            return name;
    }
}
