#pragma once

#include "recordingfile.h"

#include <QList>
#include <QString>

// The recordings in `folder` (files with a recording's ending, hidden files
// left out), newest first by when they were last written, then by name.
// Reads each WAV file's header: call it off the window thread.
QList<RecordingFile> ListRecordings(const QString& folder);
