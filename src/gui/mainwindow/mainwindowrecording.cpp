// The recording cycle as the main window shows it: the buttons, the paused
// look, the messages and the sleep inhibitor around RecordingCycle.
#include "mainwindow.h"

#include "core/files/paths.h"
#include "core/recording/minutes.h"
#include "core/recording/qualitypreset.h"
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
} // namespace

// The quality comes from the first three options, the channels from "Stereo"
// alone; without a quality the device keeps the format it opened with.
std::optional<QualityPreset> MainWindow::ChosenPreset() const {
    const bool stereo = stereoOption->isChecked();
    const std::pair<QRadioButton*, Quality> qualities[] = {{cdOption, Quality::CD},
                                                           {radioOption, Quality::Radio},
                                                           {telephoneOption, Quality::Telephone}};
    for (const auto& [option, quality] : qualities) {
        if (option->isChecked())
            return PresetFor(quality, stereo);
    }
    return std::nullopt;
}

void MainWindow::Record() {
    recordButton->setEnabled(false);
    pauseButton->setEnabled(true);
    const std::optional<QualityPreset> preset = ChosenPreset();
    cycle_.BeginRecord(platform_.clock.Now(), preset);
    if (!chosenInput_.isEmpty() && !startingUp_) {
        inputDevices_ = platform_.waveInput.Devices(); // it may have gone since
        UseChosenInput();
    }
    const DeviceError answer = cycle_.StartRecording();
    if (answer != DeviceError::None) {
        // Nothing records, so the window stays idle and the meters as they were.
        pauseButton->setEnabled(false);
        recordButton->setEnabled(true);
        ShowMessage(RecordRefusedText(answer));
        return;
    }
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
    const bool pausing = !cycle_.paused();
    if (pausing) {
        cycle_.Pause();
        elapsedTimer->stop();
        platform_.sleepInhibitor.Release();
    } else {
        cycle_.Resume();
        platform_.sleepInhibitor.Hold(QStringLiteral("Recording audio"));
        elapsedTimer->start();
    }
    SetPausedLook(pausing);
    minutesBox->setFocus();
}

void MainWindow::SetPausedLook(bool paused) {
    QPalette colours = QApplication::palette(pauseButton);
    if (paused)
        colours.setColor(QPalette::Button, kPausedColour);
    pauseButton->setPalette(colours);
}

void MainWindow::Stop() {
    StopMeter();
    savingNotice_->show();
    pauseButton->setEnabled(false);
    stopButton->setEnabled(false);
    cycle_.Stop();
    elapsedTimer->stop();
    platform_.sleepInhibitor.Release();
    recordButton->setEnabled(true);
    SetPausedLook(false);

    const QDateTime stopped = platform_.clock.Now();
    const QString folder = GetShortPath(recordingFolder_);
    // Lets the notice appear; commands that arrive now wait for the save.
    QCoreApplication::processEvents();
    SaveRecording(stopped, folder);
    ConvertAfterRecording(cycle_.lastSavedPath());

    if (cycle_.TakeServerLoss())
        ShowMessage(QStringLiteral(
            "The sound system was lost during the recording and did not come back. The saved "
            "file holds the sound up to that moment."));
    if (const std::optional<DeviceEvent> full = std::exchange(diskFull_, std::nullopt))
        ShowMessage(QStringLiteral("The disk that holds recordings while they are made is full "
                                   "(%1). The recording stopped after %2; that much was kept "
                                   "and saved as \"%3\".")
                        .arg(full->reason, FormatElapsed(NearestSeconds(full->recordedMs)),
                             QDir::toNativeSeparators(cycle_.lastSavedPath())));

    savingNotice_->close();
    savingNotice_->HideProgress();
    const QList<RecordingCycle::Command> heldBack = cycle_.FinishStop();

    // A scheduled recording ends the program, also when stopped by hand.
    if (recordOnOpenBox->isChecked() || cycle_.closeAfterStop())
        close();
    if (isVisible()) {
        for (const auto& command : heldBack)
            command();
    }
}

// When the recording folder cannot take the recording (none chosen, missing,
// not writable, disk full) it goes to the rescue folder instead and the user
// is told where.
void MainWindow::SaveRecording(const QDateTime& stopped, const QString& folder) {
    const QString rescue = platform_.rescueFolder;
    const SavedRecording saved = cycle_.Save(stopped, folder, rescue);
    if (saved.where == SavedRecording::Where::Folder)
        return;
    const QString why =
        recordingFolder_.isEmpty()
            ? QStringLiteral("No folder for recordings has been chosen.")
            : QStringLiteral("It could not be saved in \"%1\": %2.")
                  .arg(QDir::toNativeSeparators(recordingFolder_), DeviceErrorText(saved.answer));
    if (saved.where == SavedRecording::Where::Rescue) {
        ShowMessage(QStringLiteral("%1 The recording was saved as \"%2\".")
                        .arg(why, QDir::toNativeSeparators(cycle_.lastSavedPath())));
        return;
    }
    ShowMessage(
        QStringLiteral(
            "%1 It could not be saved in \"%2\" either: %3. The recording is kept until the next "
            "recording starts.")
            .arg(why, QDir::toNativeSeparators(rescue), DeviceErrorText(saved.rescueAnswer)));
}

// What the device says by itself while it records.
void MainWindow::DeviceReported(const DeviceEvent& event) {
    switch (event.kind) {
    case DeviceEvent::Kind::DiskFull:
        // The device has stopped; the recording is saved as after Stop.
        diskFull_ = event;
        cycle_.Run([this] {
            if (!recordButton->isEnabled())
                Stop();
        });
        break;
    case DeviceEvent::Kind::ServerLost:
        cycle_.ServerLost();
        break;
    case DeviceEvent::Kind::ServerBack:
        cycle_.ServerBack();
        ShowMessage(QStringLiteral("The sound system was lost for %1 during the recording. The "
                                   "recording went on when it came back; that gap is missing "
                                   "from it.")
                        .arg(FormatElapsed(NearestSeconds(event.gapMs))));
        break;
    }
}

void MainWindow::ElapsedTimerTick() {
    const bool due = cycle_.Tick(MinutesFromText(minutesBox->currentText()));
    elapsedLabel->setText(FormatElapsed(cycle_.elapsedSeconds()));
    if (due)
        Stop();
}
