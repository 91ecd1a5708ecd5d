#pragma once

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
    // Read from a WAV file's header; nothing for other formats and for files
    // whose header cannot be read.
    std::optional<qint64> milliseconds;
    QString format; // "WAV, 44.1 kHz, 16-bit stereo"; for other formats their name

    // The file `info` names, described from its header where it is a WAV.
    static RecordingFile Describe(const QFileInfo& info);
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
