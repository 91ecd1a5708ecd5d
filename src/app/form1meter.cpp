// The level meters: two bars that show the input's left and right levels
// while no recording runs, on and off by a press on either bar.
#include "form1.h"

#include "meter/meterlevel.h"
#include "platform/waveinput.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QProgressBar>
#include <QTimer>

namespace {
const QColor kBackgroundColour(174, 184, 189);
const QColor kRunningColour(34, 220, 253);
const QColor kStoppedColour(0, 64, 64);
constexpr int kStoppedValue = 50;
} // namespace

// The bars run from 0 to 128 and start empty, in the running colour.
void Form1::PrepareMeters() {
    for (QProgressBar* bar : {ProgressBar1, ProgressBar2}) {
        bar->setMaximum(128);
        QPalette colours = bar->palette();
        colours.setColor(QPalette::Base, kBackgroundColour);
        bar->setPalette(colours);
    }
    SetMeterLook(kRunningColour, 0);
}

void Form1::ListInputDevices() {
    Combo1->clear();
    inputDevices_ = platform_.waveInput.Devices();
    for (const WaveInput::Device& device : inputDevices_) {
        if (device.meterFormat)
            Combo1->addItem(device.name + QLatin1Char(' ') + QString::number(device.id), device.id);
    }
    if (Combo1->count() > 0) {
        Combo1->setCurrentIndex(0);
        QCoreApplication::processEvents();
    } else {
        ShowMessage(QStringLiteral("No audio devices found on your system."),
                    Dialogs::Icon::Critical);
    }
}

// Opens the recording input: the one chosen in the Tools menu, else the
// default input, so the meters show what a recording would take.
void Form1::StartMeter() {
    if (!platform_.waveInput.Open(MeterDevice())) {
        ShowMessage(QStringLiteral("Wave input device failed to open"), Dialogs::Icon::Critical);
        return;
    }
    meterInputOpen_ = true;
    meterOn_ = true;
    SetBarColour(kRunningColour);
    meterWatchdog_->start();
}

void Form1::StopMeter() {
    meterOn_ = false;
    CloseMeterInput();
    SetMeterLook(kStoppedColour, kStoppedValue);
}

void Form1::CloseMeterInput() {
    meterWatchdog_->stop();
    if (meterInputOpen_) {
        platform_.waveInput.Reset();
        platform_.waveInput.Close();
        meterInputOpen_ = false;
    }
}

void Form1::SetBarColour(const QColor& colour) {
    for (QProgressBar* meter : {ProgressBar1, ProgressBar2}) {
        QPalette colours = meter->palette();
        colours.setColor(QPalette::Highlight, colour);
        meter->setPalette(colours);
    }
}

void Form1::SetMeterLook(const QColor& bar, int value) {
    SetBarColour(bar);
    ProgressBar1->setValue(value);
    ProgressBar2->setValue(value);
}

// "L" shows the first byte of each frame, the left channel of 8-bit stereo.
void Form1::ShowLevels(const QByteArray& buffer) {
    if (!meterOn_)
        return;
    const MeterLevel level = MeasureLevel(buffer);
    ProgressBar1->setValue(qRound(level.left));
    ProgressBar2->setValue(qRound(level.right));
    meterWatchdog_->start();
}
