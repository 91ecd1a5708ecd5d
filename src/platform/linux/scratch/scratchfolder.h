#pragma once

#include <QString>

// The folder where recordings are kept while they are made, and the files in
// it: named unsaved-DATE-TIME-PID-N.EXT after the moment they began, created
// exclusively and locked (flock LOCK_EX) for as long as a recorder writes
// them. Another copy of the program takes a file that nobody locks for one a
// crash left behind.

// The user's folder for unsaved recordings.
QString DefaultScratchFolder();

// The bytes free for unsaved recordings in `scratchFolder`, made or not
// yet; -1 when unknown.
qint64 FreeScratchSpace(const QString& scratchFolder);

// Makes `folder` and its missing parents; 0, or the errno of what stands in
// the way (ENOTDIR when a plain file holds one of the names).
int MakeScratchFolder(const QString& folder);

// A new file in `folder` with the ending `extension`, opened for reading and
// writing and locked before anything is written to it: the descriptor, or -1
// with errno set. Its path goes to `path`.
int CreateScratchFile(const QString& folder, const QString& extension, QString* path);

// Closes a scratch file's descriptor `*fd` (set to -1): 0, or the errno of
// the close, which still reports what a network file system could not
// write. `keepLocked`: a second descriptor of the same open file, kept in
// `*lockFd`, holds the lock until the caller closes it.
int CloseScratchFile(int* fd, int* lockFd, bool keepLocked);
