// The level meters: two bars that show the input's left and right levels
// while no recording runs, on and off by a press on either bar.
#include "mainwindow.h"

#include "gui/pictures/colours.h"

#include <algorithm>

#include "core/meter/meterlevel.h"
#include "platform/waveinput.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QProgressBar>
#include <QTimer>

namespace {
constexpr int kStoppedValue = 50;
} // namespace

// The bars run from 0 to 128 and start empty, in the running colour.
void MainWindow::PrepareMeters() {
    for (QProgressBar* bar : {leftMeter, rightMeter}) {
        bar->setMaximum(128);
        QPalette colours = bar->palette();
        colours.setColor(QPalette::Base, kPanelColour);
        bar->setPalette(colours);
    }
    SetMeterLook(kLitColour, 0);
}

void MainWindow::ListInputDevices() {
    inputDevices_ = platform_.waveInput.Devices();
    if (std::none_of(inputDevices_.begin(), inputDevices_.end(),
                     [](const WaveInput::Device& device) { return device.meterFormat; }))
        ShowMessage(QStringLiteral("No audio devices found on your system."),
                    Dialogs::Icon::Critical);
}

// Opens the recording input: the one chosen in the Tools menu, else the
// default input, so the meters show what a recording would take.
void MainWindow::StartMeter() {
    if (!platform_.waveInput.Open(MeterDevice())) {
        ShowMessage(QStringLiteral("Wave input device failed to open"), Dialogs::Icon::Critical);
        return;
    }
    meterInputOpen_ = true;
    meterOn_ = true;
    SetBarColour(kLitColour);
    meterWatchdog_->start();
}

void MainWindow::StopMeter() {
    meterOn_ = false;
    CloseMeterInput();
    SetMeterLook(kStoppedColour, kStoppedValue);
}

void MainWindow::CloseMeterInput() {
    meterWatchdog_->stop();
    if (meterInputOpen_) {
        platform_.waveInput.Reset();
        platform_.waveInput.Close();
        meterInputOpen_ = false;
    }
}

void MainWindow::SetBarColour(const QColor& colour) {
    for (QProgressBar* meter : {leftMeter, rightMeter}) {
        QPalette colours = meter->palette();
        colours.setColor(QPalette::Highlight, colour);
        meter->setPalette(colours);
    }
}

void MainWindow::SetMeterLook(const QColor& bar, int value) {
    SetBarColour(bar);
    leftMeter->setValue(value);
    rightMeter->setValue(value);
}

// "L" shows the first byte of each frame, the left channel of 8-bit stereo.
void MainWindow::ShowLevels(const QByteArray& buffer) {
    if (!meterOn_)
        return;
    const MeterLevel level = MeasureLevel(buffer);
    leftMeter->setValue(qRound(level.left));
    rightMeter->setValue(qRound(level.right));
    meterWatchdog_->start();
}
