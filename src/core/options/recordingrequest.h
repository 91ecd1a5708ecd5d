#pragma once

#include "core/recording/qualitypreset.h"

#include <QString>

#include <optional>

// What one recording is asked to be, by the command line or by a scheduled
// recording: each part left unset comes from the settings files.
struct RecordingRequest {
    std::optional<double> minutes; // the length; unset: the settings' limit
    std::optional<Quality> quality;
    std::optional<Channels> channels;
    QString format; // a FileFormatName; empty: the settings' format
    // The audio server's name of the input, kMonitorInput or kDefaultInput;
    // empty: the input chosen in the window.
    QString input;
    QString stream; // a station's address, recorded as it is broadcast
    QString output; // the recording folder; empty: the settings' folder

    bool operator==(const RecordingRequest&) const = default;
};

// What the computer plays: the default output's monitor.
inline const QString kMonitorInput = QStringLiteral("monitor");
// The audio server's default input, whatever the window has chosen.
inline const QString kDefaultInput = QStringLiteral("default");
