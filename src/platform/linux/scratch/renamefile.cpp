/*
 * Renames through RenameWithoutReplacing, which fails with EEXIST rather than replace a target.
 */
#include "platform/renamefile.h"

#include "savefile.h"

int RenameFile(const QString& from, const QString& to) {
    return RenameWithoutReplacing(from, to);
}
