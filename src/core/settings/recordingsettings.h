#pragma once

#include "core/recording/audioformat.h"
#include "core/recording/encoding.h"
#include "core/recording/soundrules.h"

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
    Encoding encoding;
    std::optional<SoundActivation> activation;
    SplitRule split;
    std::optional<double> minutes;
    QString folder; // empty: none chosen
    QString input;  // the audio server's name for it; empty: the default input
};

RecordingSettings ReadRecordingSettings(const QString& settingsFolder);

// The format the settings choose: of several qualities selected, CD, then
// Radio, then Telephone, and CD without one; 8-bit mono with "Mono" alone,
// else 16-bit stereo.
AudioFormat ChosenFormat(const MainSettings& settings);

// A start that the settings files make a recording: the recorder records at
// once, unattended, before any window is built. `inputExists` tells whether
// the audio server has the chosen input; without it the default input is
// taken (the window says so once it shows). False when the settings do not
// start a recording.
bool StartRecordingOnOpen(Recorder& recorder, const RecordingSettings& settings,
                          const std::function<bool(const QString& input)>& inputExists);
