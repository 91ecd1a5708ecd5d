// The recording cycle of the main window: Record, Pause, Stop and the
// one-second tick, driving the capture device by its command strings.
#include "mainwindow.h"

#include "core/files/paths.h"
#include "core/recording/minutes.h"
#include "core/recording/qualitypreset.h"
#include "core/recording/recordingname.h"
#include "core/system/windowsversionname.h"
#include "platform/clock.h"
#include "platform/commanddevice.h"
#include "platform/sleepinhibitor.h"
#include "savingnotice.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {
const QColor kPausedColour(236, 192, 19);
const QString kOpenCapture = QStringLiteral("open new type waveaudio alias capture");
} // namespace

void MainWindow::PrepareCaptureDevice() {
    platform_.device.Send(QStringLiteral("close all"));
    platform_.device.Send(kOpenCapture);
    platform_.device.Send(QStringLiteral("set capture time format ms"));
}

// The quality comes from the first three options, the channels from "Stereo"
// alone; without a quality the device keeps the format it opened with.
std::optional<QualityPreset> MainWindow::SendPreset() {
    const bool stereo = stereoOption->isChecked();
    const std::pair<QRadioButton*, Quality> qualities[] = {{cdOption, Quality::CD},
                                                           {radioOption, Quality::Radio},
                                                           {telephoneOption, Quality::Telephone}};
    for (const auto& [option, quality] : qualities) {
        if (option->isChecked()) {
            const QualityPreset preset = PresetFor(quality, stereo);
            platform_.device.Send(PresetCommand(preset));
            return preset;
        }
    }
    return std::nullopt;
}

void MainWindow::Record() {
    startStamp_ = StartStamp(platform_.clock.Now());
    recordButton->setEnabled(false);
    pauseButton->setEnabled(true);
    paused_ = false;
    platform_.device.Send(QStringLiteral("close all"));
    platform_.device.Send(kOpenCapture);
    const std::optional<QualityPreset> preset = SendPreset();
    if (!chosenInput_.isEmpty() && !startingUp_) {
        inputDevices_ = platform_.waveInput.Devices(); // it may have gone since
        UseChosenInput();
    }
    platform_.device.Send(QStringLiteral("seek capture to start"));
    const DeviceError answer = platform_.device.Send(QStringLiteral("record capture"));
    if (answer != DeviceError::None) {
        // Nothing records, so the window stays idle and the meters as they were.
        pauseButton->setEnabled(false);
        recordButton->setEnabled(true);
        ShowMessage(RecordRefusedText(answer));
        return;
    }
    inGap_ = false;
    StartCounting();
    elapsedTimer->start();
    stopButton->setEnabled(true);
    StopMeter(); // after the device has started recording
    platform_.sleepInhibitor.Hold(QStringLiteral("Recording audio"));
    WarnOfLittleSpace(preset);
}

QString MainWindow::RecordRefusedText(DeviceError answer) const {
    const QString detail = platform_.device.ErrorDetail();
    if (answer == DeviceError::NoAudioServer || detail.isEmpty())
        return QStringLiteral(
                   "Recording could not start: %1. Check that the sound system is running.")
            .arg(DeviceErrorText(answer));
    // The sound system is not the cause: say what is.
    return QStringLiteral("Recording could not start: %1 (%2).")
        .arg(DeviceErrorText(answer), detail);
}

// Said once per recording, which goes on: the user may free some space.
void MainWindow::WarnOfLittleSpace(const std::optional<QualityPreset>& preset) {
    constexpr int kMinutesWithoutChoice = 10;
    // The device's own format when no quality is chosen: 11025 Hz mono 8-bit.
    constexpr qint64 kOpeningBytesPerSecond = 11025;
    const qint64 free = platform_.device.FreeRecordingSpace();
    if (free < 0)
        return;
    const double minutes =
        MinutesFromText(minutesBox->currentText()).value_or(kMinutesWithoutChoice);
    const qint64 bytesPerSecond = preset ? preset->bytesPerSecond() : kOpeningBytesPerSecond;
    if (free >= static_cast<qint64>(minutes * 60 * bytesPerSecond))
        return;
    ShowMessage(QStringLiteral("The disk that holds recordings while they are made has room for "
                               "only about %1 of recording at this quality. The recording stops "
                               "when the disk is full, and what was recorded is saved.")
                    .arg(FormatElapsed(static_cast<int>(free / bytesPerSecond))));
}

void MainWindow::StartCounting() {
    if (!counting_) {
        recordingSince_ = platform_.clock.MonotonicMs();
        counting_ = true;
    }
}

void MainWindow::StopCounting() {
    if (counting_) {
        recordedBeforePause_ += platform_.clock.MonotonicMs() - recordingSince_;
        counting_ = false;
    }
}

// A scheduled start that could not record still ends when its recording
// would have, so the run does not stay open for nobody.
void MainWindow::EndScheduledRunAtChosenMinutes() {
    const std::optional<double> minutes = MinutesFromText(minutesBox->currentText());
    if (!recordButton->isEnabled() || !minutes)
        return;
    QTimer::singleShot(static_cast<int>(*minutes * 60 * 1000), this, [this] {
        if (recordOnOpenBox->isChecked() && recordButton->isEnabled())
            close();
    });
}

void MainWindow::Pause() {
    if (!paused_) {
        platform_.device.Send(QStringLiteral("pause capture"));
        elapsedTimer->stop();
        StopCounting();
        platform_.sleepInhibitor.Release();
        SetPausedLook(true);
        paused_ = true;
    } else {
        if (!inGap_)
            StartCounting();
        platform_.sleepInhibitor.Hold(QStringLiteral("Recording audio"));
        elapsedTimer->start();
        platform_.device.Send(QStringLiteral("record capture"));
        SetPausedLook(false);
        paused_ = false;
    }
    minutesBox->setFocus();
}

void MainWindow::SetPausedLook(bool paused) {
    QPalette colours = QApplication::palette(pauseButton);
    if (paused)
        colours.setColor(QPalette::Button, kPausedColour);
    pauseButton->setPalette(colours);
}

void MainWindow::Stop() {
    stopping_ = true;
    StopMeter();
    savingNotice_->show();

    pauseButton->setEnabled(false);
    stopButton->setEnabled(false);
    const DeviceError stopAnswer = platform_.device.Send(QStringLiteral("stop capture"));
    elapsedTimer->stop();
    StopCounting();
    platform_.sleepInhibitor.Release();
    recordButton->setEnabled(true);
    paused_ = false;
    SetPausedLook(false);

    const QString stopTime = StopTime(platform_.clock.Now());
    startStamp_.replace(QLatin1Char(':'), QLatin1Char('-'));
    const QString base = BaseName(startStamp_, stopTime);
    const QString folder = GetShortPath(recordingFolder_);
    // Lets the notice appear; commands that arrive now wait for the save.
    QCoreApplication::processEvents();
    const QString name = SaveRecording(folder, base);
    ConvertAfterRecording();

    if (std::exchange(inGap_, false) || stopAnswer == DeviceError::NoAudioServer)
        ShowMessage(QStringLiteral(
            "The sound system was lost during the recording and did not come back. The saved "
            "file holds the sound up to that moment."));
    if (const std::optional<DeviceEvent> full = std::exchange(diskFull_, std::nullopt))
        ShowMessage(QStringLiteral("The disk that holds recordings while they are made is full "
                                   "(%1). The recording stopped after %2; that much was kept "
                                   "and saved as \"%3\".")
                        .arg(full->reason, FormatElapsed(NearestSeconds(full->recordedMs)),
                             QDir::toNativeSeparators(lastSavedPath_)));

    lastRecordingName_ = name + QStringLiteral(".wav");
    elapsedSeconds_ = 0;
    recordedBeforePause_ = 0;
    savingNotice_->close();
    savingNotice_->HideProgress();
    stopping_ = false;

    // A scheduled recording ends the program, also when stopped by hand.
    if (recordOnOpenBox->isChecked() || closeAfterStop_)
        close();
    const QList<std::function<void()>> heldBack = std::exchange(heldBack_, {});
    if (isVisible()) {
        for (const auto& command : heldBack)
            command();
    }
}

// Saves under the first free name in `folder`; when that folder cannot take
// the recording (none chosen, missing, not writable, disk full) it goes to the
// rescue folder instead and the user is told where. Returns the name used.
QString MainWindow::SaveRecording(const QString& folder, const QString& base) {
    auto save = [this, &base](const QString& into, QString* name) {
        *name = FreeName(into, base);
        return platform_.device.Send(QStringLiteral("save capture ") +
                                     JoinPath(into, *name + QStringLiteral(".wav")));
    };
    QString name = base;
    const DeviceError answer = folder.isEmpty() ? DeviceError::CannotSave : save(folder, &name);
    if (answer == DeviceError::None || answer == DeviceError::NothingRecorded) {
        platform_.device.Send(QStringLiteral("close capture"));
        lastSavedPath_ = JoinPath(folder, name + QStringLiteral(".wav"));
        return name;
    }

    QString rescueName;
    const QString rescue = platform_.rescueFolder;
    const DeviceError rescueAnswer = save(rescue, &rescueName);
    const QString why =
        recordingFolder_.isEmpty()
            ? QStringLiteral("No folder for recordings has been chosen.")
            : QStringLiteral("It could not be saved in \"%1\": %2.")
                  .arg(QDir::toNativeSeparators(recordingFolder_), DeviceErrorText(answer));
    if (rescueAnswer == DeviceError::None) {
        platform_.device.Send(QStringLiteral("close capture"));
        lastSavedPath_ = JoinPath(rescue, rescueName + QStringLiteral(".wav"));
        ShowMessage(QStringLiteral("%1 The recording was saved as \"%2\".")
                        .arg(why, QDir::toNativeSeparators(
                                      JoinPath(rescue, rescueName + QStringLiteral(".wav")))));
        return rescueName;
    }
    // The device keeps the recording until the next one starts.
    ShowMessage(
        QStringLiteral(
            "%1 It could not be saved in \"%2\" either: %3. The recording is kept until the next "
            "recording starts.")
            .arg(why, QDir::toNativeSeparators(rescue), DeviceErrorText(rescueAnswer)));
    return name;
}

qint64 MainWindow::RecordedMilliseconds() const {
    return recordedBeforePause_ + (counting_ ? platform_.clock.MonotonicMs() - recordingSince_ : 0);
}

// What the device says by itself while it records.
void MainWindow::DeviceReported(const DeviceEvent& event) {
    switch (event.kind) {
    case DeviceEvent::Kind::DiskFull:
        // The device has stopped; the recording is saved as after Stop.
        diskFull_ = event;
        RunCommand([this] {
            if (!recordButton->isEnabled())
                Stop();
        });
        break;
    case DeviceEvent::Kind::ServerLost:
        // Only sound recorded counts; the device tries to reconnect.
        inGap_ = true;
        StopCounting();
        break;
    case DeviceEvent::Kind::ServerBack:
        inGap_ = false;
        if (!paused_ && !recordButton->isEnabled())
            StartCounting();
        ShowMessage(QStringLiteral("The sound system was lost for %1 during the recording. The "
                                   "recording went on when it came back; that gap is missing "
                                   "from it.")
                        .arg(FormatElapsed(NearestSeconds(event.gapMs))));
        break;
    }
}

// The count follows the time recorded, not the ticks that arrived: a tick
// that comes late shows the time as it is and stops the recording then.
void MainWindow::ElapsedTimerTick() {
    elapsedSeconds_ = NearestSeconds(RecordedMilliseconds());
    elapsedLabel->setText(FormatElapsed(elapsedSeconds_));
    // Without a chosen number of minutes the recording runs until it is stopped.
    const std::optional<double> minutes = MinutesFromText(minutesBox->currentText());
    if (minutes && *minutes * 60 <= elapsedSeconds_)
        Stop();
}
