#pragma once

#include "core/recording/captureport.h"

#include <QString>

#include <functional>

// Putting a finished file `from` in place as `to`, never over an existing file
// and never as a half-written file under the final name. `from` is gone only
// on success. Failures are errno values, for messages in the system's words.

// A rename, when both are on one file system (instant, whatever the size):
// 0, or the error; EXDEV when they are not on one file system.
int RenameWithoutReplacing(const QString& from, const QString& to);

// A copy under a temporary name in the target folder (".NAME.partN", locked
// while the copy runs), flushed to disk, then a rename: 0, or the error.
// Blocks; `progress` hears on the calling thread the share of the bytes copied
// to disk, 0..100, once per whole percent.
int CopyThenRename(const QString& from, const QString& to,
                   const std::function<void(int percent)>& progress = {});

// The capture's answer for an error of the above.
CaptureError SaveErrorFor(int error);

// Removes the temporary copies in `folder` that a copy killed midway left
// behind (no copy holds their lock); the file they were copied from is still
// where it was. Returns how many were removed.
int RemoveAbandonedCopies(const QString& folder);
