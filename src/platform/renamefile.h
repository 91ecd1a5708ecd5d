#pragma once

#include <QString>

// Renames the file `from` to `to` in one step, never over a file that is
// there, even one that appears meanwhile: 0, or the errno why not (EEXIST
// when `to` is taken).
int RenameFile(const QString& from, const QString& to);
