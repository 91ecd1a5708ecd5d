#pragma once

#include <QString>

// What a recording's file says about itself, in the formats that carry tags.
struct RecordingTags {
    QString title;       // the recording's name
    QString date;        // when it began: yyyy-MM-dd
    QString station;     // a station's name or address; empty for other inputs
    QString streamTitle; // the station's title while it was recorded
    QString artist;      // of a station's part, in its ID3 tag; empty otherwise
    bool operator==(const RecordingTags&) const = default;
};

// The program that made the file, as the tags name it.
inline const QString kEncoderTag = QStringLiteral("Tandix Audio Recorder");
