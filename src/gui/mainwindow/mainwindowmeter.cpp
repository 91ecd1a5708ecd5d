// The level meters: while a recording runs they show its own levels; while
// none runs, the input's, when a press on the meters switches them on.
#include "mainwindow.h"

#include "gui/meter/levelmeters.h"
#include "platform/levelinput.h"

#include <QTimer>

#include <algorithm>

namespace {
// Levels that stop coming for this long empty the bars, so that a stalled
// input or a lost server shows no level it no longer has.
constexpr int kQuietMs = 500;
// The input's levels are measured in stereo.
constexpr int kInputChannels = 2;
} // namespace

void MainWindow::ConnectMeters() {
    meterQuiet_->setInterval(kQuietMs);
    connect(meterQuiet_, &QTimer::timeout, levelMeters, &LevelMeters::Clear);
    connect(levelMeters, &LevelMeters::pressed, this, [this] {
        if (recorder_.busy())
            return; // the recording's levels show until it is over
        if (meterOn_)
            StopMeter();
        else
            StartMeter();
    });
    connect(&platform_.levelInput, &LevelInput::levels, this, &MainWindow::ShowInputLevels);
    connect(&platform_.levelInput, &LevelInput::failed, this, &MainWindow::InputFailed);
    connect(&recorder_, &Recorder::levels, this, &MainWindow::ShowLevels);
    connect(&recorder_, &Recorder::stateChanged, this, &MainWindow::MetersFollowRecorder);
}

// Off, or the recording that a scheduled start has begun.
void MainWindow::PrepareMeters() {
    MetersFollowRecorder(recorder_.state());
}

void MainWindow::ListInputDevices() {
    inputDevices_ = platform_.levelInput.Devices();
    if (std::none_of(inputDevices_.begin(), inputDevices_.end(),
                     [](const LevelInput::Device& device) { return device.meterFormat; }))
        ShowMessage(QStringLiteral("No audio devices found on your system."),
                    Dialogs::Icon::Critical);
}

// While a recording runs, the input's meters come on once it is over.
void MainWindow::StartMeter() {
    if (!recorder_.busy() && !OpenMeterInput()) {
        ShowMessage(QStringLiteral("Wave input device failed to open"), Dialogs::Icon::Critical);
        return;
    }
    meterOn_ = true;
}

void MainWindow::StopMeter() {
    meterOn_ = false;
    CloseMeterInput();
    if (!recorder_.busy())
        levelMeters->ShowOff(QStringLiteral("off"));
}

// Opens the recording input: the one chosen in the Tools menu, else the
// default input, so the meters show what a recording would take. Its first
// levels may be a while coming: an idle input may wake slowly.
bool MainWindow::OpenMeterInput() {
    if (!platform_.levelInput.Open(MeterDevice()))
        return false;
    meterInputOpen_ = true;
    levelMeters->ShowOn(kInputChannels);
    return true;
}

void MainWindow::CloseMeterInput() {
    meterQuiet_->stop();
    if (meterInputOpen_) {
        platform_.levelInput.Reset();
        platform_.levelInput.Close();
        meterInputOpen_ = false;
    }
}

void MainWindow::MetersFollowRecorder(RecorderState state) {
    switch (state) {
    case RecorderState::Waiting: // the sound waited for is measured as it comes
    case RecorderState::Recording:
        CloseMeterInput(); // the recording's own sound is what counts now
        if (!recorder_.stationSource())
            levelMeters->ShowOn(recorder_.format().channels);
        else if (StationHeard())
            levelMeters->ShowOn(2);
        else
            levelMeters->ShowOff(QStringLiteral("not played"));
        return;
    case RecorderState::Paused:
        meterQuiet_->stop();
        levelMeters->ShowOff(QStringLiteral("paused"));
        return;
    case RecorderState::Saving:
        meterQuiet_->stop();
        levelMeters->ShowOff(QStringLiteral("off"));
        return;
    case RecorderState::Idle:
        break;
    }
    // The input's meters come back, unless the window is about to close.
    if (meterOn_ && !meterInputOpen_ && !closeAfterSave_ && !endRequested_ && !OpenMeterInput()) {
        meterOn_ = false;
        ShowMessage(QStringLiteral("Wave input device failed to open"), Dialogs::Icon::Critical);
    }
    if (!meterInputOpen_)
        levelMeters->ShowOff(QStringLiteral("off"));
}

void MainWindow::ShowInputLevels(const AudioLevels& levels) {
    if (!meterInputOpen_)
        return;
    ShowLevels(levels);
}

// Many times a second: the quiet timer is started afresh only once half its
// time has gone, which is as good and costs less.
void MainWindow::ShowLevels(const AudioLevels& levels) {
    levelMeters->Show(levels);
    if (meterQuiet_->remainingTime() < kQuietMs / 2)
        meterQuiet_->start();
}

// The audio server went away under the open input.
void MainWindow::InputFailed() {
    if (!meterInputOpen_)
        return;
    StopMeter();
    ShowMessage(QStringLiteral("Wave input device failed to open"), Dialogs::Icon::Critical);
}
