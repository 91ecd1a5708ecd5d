#pragma once

#include <QString>

// File and folder helpers shared by the windows and the recording cycle.

// True when `path` names a file that can be opened for reading. One trailing
// separator is dropped first; a folder or a missing file gives false.
bool FileExists(const QString& path);

// The path of an existing file or folder as it is; empty for a path that does
// not exist.
QString ExistingPath(const QString& path);

// The folder that holds the program's executable (see ProgramFolders for
// where its settings, encoder and help pages are).
QString ProgramFolder();

// `folder` and `name` joined with the platform's separator, without any check.
QString JoinPath(const QString& folder, const QString& name);
