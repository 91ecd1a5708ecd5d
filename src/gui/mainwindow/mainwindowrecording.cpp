// The recording as the main window shows it: the user's commands go to the
// recorder, and the buttons, the paused look, the recorded time, the saving
// notice and the messages follow what the recorder says.
#include "mainwindow.h"

#include "gui/pictures/colours.h"

#include "core/recording/minutes.h"
#include "core/recording/recorder.h"
#include "core/settings/recordingsettings.h"
#include "savingnotice.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

void MainWindow::ConnectRecorder() {
    connect(&recorder_, &Recorder::stateChanged, this, &MainWindow::ShowRecorderState);
    connect(&recorder_, &Recorder::elapsedChanged, this,
            [this](int seconds) { elapsedLabel->setText(FormatElapsed(seconds)); });
    connect(&recorder_, &Recorder::message, this,
            [this](const QString& text, MessageSeverity severity) {
                // The recorder has written it to stderr already when nobody may be there.
                const Dialogs::Icon icon =
                    severity == MessageSeverity::Critical ? Dialogs::Icon::Critical
                    : severity == MessageSeverity::Plain  ? Dialogs::Icon::None
                                                          : Dialogs::Icon::Information;
                platform_.dialogs.ShowMessage(this, text, QStringLiteral("Tandix Audio Recorder"),
                                              icon, Dialogs::Wait::No);
            });
    connect(&recorder_, &Recorder::saveProgress, savingNotice_, &SavingNotice::ShowProgress);
    connect(&recorder_, &Recorder::saved, this, &MainWindow::ConvertAfterRecording);
    // A scheduled recording ends the program once it is saved, also when
    // stopped by hand; the messages it left open end with it.
    connect(&recorder_, &Recorder::finished, this, [this] {
        endRequested_ = true;
        EndAfterSave();
    });
    connect(minutesBox, &QComboBox::currentIndexChanged, this,
            [this] { recorder_.SetLimitMinutes(MinutesFromText(minutesBox->currentText())); });
    connect(recordOnOpenBox, &QCheckBox::stateChanged, this, [this] {
        if (recorder_.busy())
            recorder_.SetUnattended(recordOnOpenBox->isChecked());
    });
}

void MainWindow::Record() {
    recorder_.SetFormat(ChosenFormat(ShownSettings()));
    recorder_.SetLimitMinutes(MinutesFromText(minutesBox->currentText()));
    // A recording that the box will end is unattended.
    recorder_.SetUnattended(recordOnOpenBox->isChecked());
    if (!chosenInput_.isEmpty())
        inputDevices_ = platform_.waveInput.Devices(); // it may have gone since
    UseChosenInput();
    recorder_.Record();
}

void MainWindow::Pause() {
    if (recorder_.state() == RecorderState::Paused)
        recorder_.Resume();
    else
        recorder_.Pause();
    minutesBox->setFocus();
}

void MainWindow::Stop() {
    recorder_.Stop();
}

// What may wait for a recording to be saved is disabled meanwhile.
void MainWindow::ShowRecorderState(RecorderState state) {
    const bool running = state == RecorderState::Recording || state == RecorderState::Paused;
    recordButton->setEnabled(state == RecorderState::Idle);
    recordAction->setEnabled(state == RecorderState::Idle);
    pauseButton->setEnabled(running);
    pauseAction->setEnabled(running);
    stopButton->setEnabled(running);
    stopAction->setEnabled(running);
    QPalette colours = QApplication::palette(pauseButton);
    if (state == RecorderState::Paused)
        colours.setColor(QPalette::Button, kPausedColour);
    pauseButton->setPalette(colours);
    if (state == RecorderState::Saving) {
        savingNotice_->show();
        return;
    }
    savingNotice_->close();
    savingNotice_->HideProgress();
    if (state == RecorderState::Idle && (closeAfterSave_ || endRequested_))
        EndAfterSave();
}
