// The recording as the main window shows it: the user's commands go to the
// recorder, and the buttons, the locked format, the recorded and remaining
// time, the status line, the saving notice and the messages follow what the
// recorder says.
#include "mainwindow.h"

#include "gui/pictures/colours.h"
#include "gui/pictures/placement.h"

#include "core/recording/minutes.h"
#include "core/recording/qualitypreset.h"
#include "core/recording/recorder.h"
#include "core/streams/streamaddress.h"
#include "platform/desktop.h"
#include "savingnotice.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

void MainWindow::ConnectRecorder() {
    connect(&recorder_, &Recorder::stateChanged, this, &MainWindow::ShowRecorderState);
    connect(&recorder_, &Recorder::elapsedChanged, this, &MainWindow::ShowTimes);
    connect(&recorder_, &Recorder::message, this, &MainWindow::ShowRecorderMessage);
    connect(&recorder_, &Recorder::saveProgress, savingNotice_, &SavingNotice::ShowProgress);
    connect(&recorder_, &Recorder::limitReached, this, [this] { stoppedAtLimit_ = true; });
    connect(&recorder_, &Recorder::saved, this, [this](const QString& path) {
        const QString name = QFileInfo(path).fileName();
        const std::optional<double> limit = recorder_.limitMinutes();
        if (std::exchange(stoppedAtLimit_, false) && limit) {
            const QString minutes = QString::number(*limit);
            ShowStatus(QStringLiteral("Stopped at the limit of %1 %2. Saved as %3")
                           .arg(minutes,
                                minutes == QStringLiteral("1") ? QStringLiteral("minute")
                                                               : QStringLiteral("minutes"),
                                name),
                       false, path);
        } else {
            ShowStatus(QStringLiteral("Saved as %1").arg(name), false, path);
        }
    });
    // A split recording goes on while each part is saved.
    connect(&recorder_, &Recorder::partSaved, this, [this](const QString& path) {
        ShowStatus(
            QStringLiteral("Part saved as %1. Recording goes on.").arg(QFileInfo(path).fileName()),
            false, path);
    });
    // An unattended recording ends the program once it is saved and
    // converted, also when stopped by hand; the messages it left open end
    // with it.
    connect(&run_, &RecordingRun::ended, this, &MainWindow::EndRun);
    connect(&run_, &RecordingRun::inputFallback, this, &MainWindow::TellInputGone);
    connect(statusLine, &QLabel::linkActivated, this,
            [this](const QString&) { platform_.desktop.ShowFile(statusFile_); });
}

void MainWindow::Record() {
    StartRecording({});
}

// Record and Record this Station: the run plans the recording from the setup.
void MainWindow::StartRecording(const QString& station) {
    stoppedAtLimit_ = false;
    RecordingRequest request;
    request.stream = station;
    run_.Start({RunOrigin::Window, request, {}});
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

// What may wait for a recording to be saved is disabled meanwhile; the
// format cannot change under a recording, and shows the one recorded. Stop
// also ends the wait for sound.
void MainWindow::ShowRecorderState(RecorderState state) {
    const bool running = state == RecorderState::Recording || state == RecorderState::Paused;
    const bool stoppable = running || state == RecorderState::Waiting;
    recordButton->setEnabled(state == RecorderState::Idle);
    recordAction->setEnabled(state == RecorderState::Idle);
    recordStationButton->setEnabled(state == RecorderState::Idle);
    recordStationAction->setEnabled(state == RecorderState::Idle);
    pauseButton->setEnabled(running);
    pauseAction->setEnabled(running);
    stopButton->setEnabled(stoppable);
    stopAction->setEnabled(stoppable);
    qualityPanel->setEnabled(state == RecorderState::Idle);
    channelsPanel->setEnabled(state == RecorderState::Idle);
    const std::optional<StationSource>& station = recorder_.stationSource();
    ShowSetup();
    QPalette colours = QApplication::palette(pauseButton);
    if (state == RecorderState::Paused)
        colours.setColor(QPalette::Button, kPausedColour);
    pauseButton->setPalette(colours);
    pauseAction->setText(state == RecorderState::Paused ? QStringLiteral("&Resume")
                                                        : QStringLiteral("&Pause"));
    // The last recording's time stays shown until the next one starts.
    if (state == RecorderState::Idle)
        remainingLabel->hide();
    else
        ShowTimes(recorder_.elapsedSeconds());
    // A WAV recording is described as it always was; other files say their format.
    QString recorded = FormatDescription(recorder_.format());
    if (recorder_.encoding().format != FileFormat::Wav)
        recorded += QStringLiteral(" as ") + EncodingDescription(recorder_.encoding());
    // A station's format is its own, and the meters say whether it is heard.
    const QString recording =
        station ? QStringLiteral("the station %1 as it is broadcast").arg(station->address)
                : QStringLiteral("%1 from %2").arg(recorded, InputDescription());
    switch (state) {
    case RecorderState::Waiting:
        ShowStatus(QStringLiteral("Waiting for sound: %1").arg(recording));
        break;
    case RecorderState::Recording:
        ShowStatus(QStringLiteral("Recording %1").arg(recording));
        break;
    case RecorderState::Paused:
        ShowStatus(QStringLiteral("Paused: %1. Pause again to go on.").arg(recording));
        break;
    case RecorderState::Saving:
        ShowStatus(QStringLiteral("Saving the recording..."));
        break;
    case RecorderState::Idle:
        break;
    }
    if (state == RecorderState::Saving) {
        ShowCentredOver(*savingNotice_, this);
        return;
    }
    savingNotice_->close();
    savingNotice_->HideProgress();
    if (state == RecorderState::Idle && (closeAfterSave_ || endRequested_))
        EndAfterSave();
}

// The recorded time, and with a limit the time left.
void MainWindow::ShowTimes(int seconds) {
    elapsedLabel->setText(FormatElapsed(seconds));
    const std::optional<double> limit = recorder_.limitMinutes();
    const bool counting = recorder_.busy() && recorder_.state() != RecorderState::Saving;
    remainingLabel->setVisible(counting && limit);
    if (counting && limit) {
        const int left = std::max(0, static_cast<int>(*limit * 60) - seconds);
        remainingLabel->setText(QStringLiteral("%1 left").arg(FormatElapsed(left)));
    }
}

// What happens while a recording runs goes to the status line, where it
// never stands in the way of Stop; afterwards a box says it as well.
void MainWindow::ShowRecorderMessage(const QString& text, MessageSeverity severity) {
    const bool failure = severity == MessageSeverity::Critical;
    ShowStatus(text, failure);
    const RecorderState state = recorder_.state();
    if (state == RecorderState::Recording || state == RecorderState::Paused)
        return;
    // The recorder has written it to stderr already when nobody may be there.
    const Dialogs::Icon icon = failure                              ? Dialogs::Icon::Critical
                               : severity == MessageSeverity::Plain ? Dialogs::Icon::None
                                                                    : Dialogs::Icon::Information;
    platform_.dialogs.ShowMessage(this, text, QStringLiteral("Tandix Audio Recorder"), icon,
                                  Dialogs::Wait::No);
}

void MainWindow::ShowStatus(const QString& text, bool failure, const QString& link) {
    statusFile_ = link;
    // One line: whatever it names (a long address, a long path) is elided.
    QString shown = ElidedForDisplay(text, kStatusCharacters).toHtmlEscaped();
    if (!link.isEmpty()) {
        const QString name = QFileInfo(link).fileName().toHtmlEscaped();
        shown.replace(name, QStringLiteral("<a href=\"file\">%1</a>").arg(name));
    }
    statusLine->setText(shown);
    statusLine->setToolTip(link.isEmpty() ? text
                                          : QStringLiteral("Show %1 in its folder").arg(link));
    QPalette colours = statusLine->palette();
    colours.setColor(QPalette::WindowText, failure ? kFailureColour : kLabelColour);
    statusLine->setPalette(colours);
}

QString MainWindow::InputDescription() const {
    if (recorder_.input().isEmpty())
        return QStringLiteral("the default input");
    if (const std::optional<LevelInput::Device> device = InputDevice(recorder_.input()))
        return QStringLiteral("\"%1\"").arg(device->name);
    return QStringLiteral("\"%1\"").arg(recorder_.input());
}
