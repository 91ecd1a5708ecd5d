#pragma once

#include "core/recording/audioformat.h"
#include "recordingchoices.h"

#include <QString>

#include <functional>
#include <optional>

class Recorder;
struct MainSettings;

// What the settings files say of the next recording, read as the main
// window reads them.
struct RecordingSettings {
    bool startOnOpen = false; // "Start recording when Audio Recorder opens"
    AudioFormat format;       // the first format without a chosen quality
    RecordingChoices choices; // the file format, start on sound, splitting
    std::optional<double> minutes;
    QString folder; // empty: none chosen
    QString input;  // the audio server's name for it; empty: the default input
};

RecordingSettings ReadRecordingSettings(const QString& settingsFolder);

// The format the settings choose: of several qualities selected, CD, then
// Radio, then Telephone, and CD without one; mono with "Mono" alone, in 16
// bits with `mono16`, else 8; otherwise 16-bit stereo.
AudioFormat ChosenFormat(const MainSettings& settings, bool mono16);

// A start that the settings files make a recording: the recorder records at
// once, unattended, before any window is built. `inputExists` tells whether
// the audio server has the chosen input; without it the default input is
// taken (the window says so once it shows). False when the settings do not
// start a recording.
bool StartRecordingOnOpen(Recorder& recorder, const RecordingSettings& settings,
                          const std::function<bool(const QString& input)>& inputExists);
