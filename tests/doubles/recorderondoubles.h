#pragma once

#include "core/recording/recorder.h"
#include "doubles/fakecapture.h"
#include "doubles/fakeclock.h"
#include "doubles/fakesleepinhibitor.h"
#include "doubles/fakeunsavedrecordings.h"

#include <functional>

// A recorder on the doubles of its ports, for tests that drive it; `rescue`
// gives its rescue folder. Sound flows while the clock runs.
struct RecorderOnDoubles {
    explicit RecorderOnDoubles(std::function<QString()> rescue)
        : recorder({capture, clock, sleep, unsaved, std::move(rescue)}) {
        capture.clock = &clock;
    }

    FakeCapture capture;
    FakeClock clock;
    FakeSleepInhibitor sleep;
    FakeUnsavedRecordings unsaved;
    Recorder recorder;
};
