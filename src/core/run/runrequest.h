#pragma once

#include "core/options/recordingrequest.h"

#include <QString>

// Who asks for a recording: the window's Record buttons, the settings file's
// "Start recording when Audio Recorder opens", or the command line (a
// scheduled recording is the command line with a schedule's name).
enum class RunOrigin { Window, Opened, CommandLine };

// One recording asked for: what it changes of the setup for this recording
// alone (nothing, for the window), and the scheduled recording it is.
struct RunRequest {
    RunOrigin origin = RunOrigin::Window;
    RecordingRequest overrides;
    // The timer's name of the scheduled recording that started this run.
    QString scheduled;
};
