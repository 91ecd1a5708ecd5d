#pragma once

#include "platform/commanddevice.h"

#include <QString>

// Puts the finished file `from` in place as `to`, never over an existing file
// and never as a half-written file under the final name. A rename when both
// are on one file system (instant, whatever the size); otherwise a copy under
// a temporary name in the target folder, then a rename. `from` is gone only
// on success.
DeviceError MoveWithoutOverwrite(const QString& from, const QString& to);
