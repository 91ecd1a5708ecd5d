#pragma once

#include <QString>

// Elapsed recorded time as the window shows it: ":05", "1:00", "61:01".
// Minutes are not carried into hours.
QString FormatElapsed(qint32 seconds);
