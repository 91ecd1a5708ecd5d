#pragma once

#include <QString>

// The name a recording is to be renamed to, from what the user typed, or why
// it cannot have it. The name keeps the recording's ending (added when left
// off), so that it stays a recording of its format; blanks around it are
// dropped. Whether a file of that name exists is for the rename to find out,
// as it never replaces one.
struct NewName {
    QString fileName; // with the ending; the current name when nothing changes
    QString refusal;  // empty when the name can be used

    // `current` is the recording's file name, with its ending.
    static NewName For(const QString& current, const QString& typed);
};

// Why renaming to `fileName` failed, from the rename's errno (EEXIST when a
// file of that name exists).
QString RenameFailure(const QString& fileName, int error);
