#pragma once

#include "recordingsound.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class QFileInfo;

// A recording in the recording folder, as the list of recordings shows it.
struct RecordingFile {
    QString path;
    QString name;
    QDateTime modified;
    qint64 bytes = 0;
    // Nothing for a file whose sound cannot be read.
    std::optional<qint64> milliseconds;
    // "WAV, 44.1 kHz, 16-bit stereo", "MP3, 44.1 kHz, stereo"; the format's
    // caption alone ("Ogg Vorbis") when its sound cannot be read.
    QString format;

    // The file `info` names, described from what `read` reads of its sound.
    static RecordingFile Describe(const QFileInfo& info,
                                  const SoundReader& read = ReadSoundFromHeaders);
};

// The endings of the files that are recordings (KnownEndings()), lower case
// with their dot.
const QStringList& RecordingEndings();
// The ending of `name` among them, as `name` spells it; empty when none.
QString RecordingEnding(const QString& name);

// To the nearest second: "0:05", "3:25", "1:02:03".
QString FormatLength(qint64 milliseconds);
// "512 bytes", "1.4 MB": decimal units, as file managers show sizes.
QString FormatSize(qint64 bytes);
