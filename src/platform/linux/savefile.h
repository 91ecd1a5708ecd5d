#pragma once

#include "platform/commanddevice.h"

#include <QString>

#include <functional>

// Puts the finished file `from` in place as `to`, never over an existing file
// and never as a half-written file under the final name. A rename when both
// are on one file system (instant, whatever the size); otherwise a copy under
// a temporary name in the target folder, then a rename. `from` is gone only
// on success.
//
// The copy runs on a worker thread while the calling thread goes on handling
// its events, so a window stays responsive; meanwhile `progress` hears on the
// calling thread the share of the bytes copied to disk, 0..100, once per whole
// percent. A rename reports nothing. On failure `cause` (when given) gets the
// system's error number, for messages in the system's words.
DeviceError MoveWithoutOverwrite(const QString& from, const QString& to,
                                 const std::function<void(int percent)>& progress = {},
                                 int* cause = nullptr);
