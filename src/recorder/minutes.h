#pragma once

#include <QStringList>

// The numbers of minutes a recording can be limited to: 1 to 60, 65 to 240
// in fives, 255 to 990 in fifteens, and 1000.
QStringList MinutesEntries();
