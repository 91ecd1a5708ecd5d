#pragma once

#include "recordingfile.h"

#include <QList>
#include <QString>

// The recordings in `folder` (files with a recording's ending, hidden files
// left out), newest first by when they were last written, then by name.
// Reads each file's sound with `read`: call it off the window thread. A file
// in `known` (by its path) of the same size and time is taken from there
// rather than read again.
QList<RecordingFile> ListRecordings(const QString& folder,
                                    const SoundReader& read = ReadSoundFromHeaders,
                                    const QList<RecordingFile>& known = {});
