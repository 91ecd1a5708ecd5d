#pragma once

#include <QStringList>

#include <optional>

// The numbers of minutes a recording can be limited to: 1 to 60, 65 to 240
// in fives, 255 to 990 in fifteens, and 1000.
QStringList MinutesEntries();

// The number of minutes an entry's text gives; nothing for no entry.
std::optional<double> MinutesFromText(const QString& text);

// The whole seconds nearest to a time in milliseconds, as the elapsed time
// and the messages show it: a tick a little early or late shows its second.
int NearestSeconds(qint64 milliseconds);

// Elapsed recorded time as the window shows it: ":05", "1:00", "61:01".
// Minutes are not carried into hours.
QString FormatElapsed(qint32 seconds);
