/*
 * Drives the capture device through command strings given to send_, and keeps the bookkeeping of
 * one recording at a time: its start stamp, recorded time and saved names. A recording runs
 * BeginRecord then StartRecording, may Pause and Resume, and ends with Stop, Save, TakeServerLoss
 * and FinishStop. Recorded time is built from the monotonic clock: StartCounting marks a start and
 * StopCounting adds the stretch to recordedBeforePause_, with counting_ keeping each one from
 * running twice. While the state is Stopping, Run queues commands in heldBack_, and FinishStop
 * hands them back.
 */
#include "recordingcycle.h"

#include "core/files/paths.h"
#include "core/recording/minutes.h"
#include "core/recording/recordingname.h"

#include <utility>

namespace {
const QString kOpenCapture = QStringLiteral("open new type waveaudio alias capture");
} // namespace

RecordingCycle::RecordingCycle(Send send, std::function<qint64()> monotonicMs)
    : send_(std::move(send)), monotonicMs_(std::move(monotonicMs)) {
}

void RecordingCycle::Prepare() {
    send_(QStringLiteral("close all"));
    send_(kOpenCapture);
    send_(QStringLiteral("set capture time format ms"));
}

void RecordingCycle::BeginRecord(const QDateTime& now, const std::optional<QualityPreset>& preset) {
    startStamp_ = StartStamp(now);
    state_ = RecordingState::Recording;
    send_(QStringLiteral("close all"));
    send_(kOpenCapture);
    if (preset)
        send_(PresetCommand(*preset));
}

DeviceError RecordingCycle::StartRecording() {
    send_(QStringLiteral("seek capture to start"));
    const DeviceError answer = send_(QStringLiteral("record capture"));
    // A refused start leaves counting off, so no time is counted for it.
    if (answer != DeviceError::None) {
        state_ = RecordingState::Idle;
        return answer;
    }
    // A gap left from an earlier recording would otherwise keep Resume from counting.
    inGap_ = false;
    StartCounting();
    return answer;
}

void RecordingCycle::Pause() {
    send_(QStringLiteral("pause capture"));
    StopCounting();
    state_ = RecordingState::Paused;
}

void RecordingCycle::Resume() {
    // During a gap the time waits for ServerBack, which starts counting only once the state is
    // Recording again.
    if (!inGap_)
        StartCounting();
    send_(QStringLiteral("record capture"));
    state_ = RecordingState::Recording;
}

void RecordingCycle::Stop() {
    state_ = RecordingState::Stopping;
    // Kept for TakeServerLoss, so a stop that finds no audio server also counts as a loss.
    stopAnswer_ = send_(QStringLiteral("stop capture"));
    StopCounting();
    // From here startStamp() shows the form used in file names.
    startStamp_.replace(QLatin1Char(':'), QLatin1Char('-'));
}

SavedRecording RecordingCycle::Save(const QDateTime& stopped, const QString& folder,
                                    const QString& rescueFolder) {
    // If neither folder takes the recording, lastSavedPath stays empty.
    lastSavedPath_.clear(); // until this recording is saved somewhere
    const QString base = BaseName(startStamp_, StopTime(stopped));
    auto save = [this, &base](const QString& into, QString* name) {
        *name = FreeName(into, base);
        return send_(QStringLiteral("save capture ") +
                     JoinPath(into, *name + QStringLiteral(".wav")));
    };
    SavedRecording saved;
    saved.name = base;
    // Without a folder the save is not tried, and the rescue folder is used straight away.
    saved.answer = folder.isEmpty() ? DeviceError::CannotSave : save(folder, &saved.name);
    // NothingRecorded is handled like a save into the folder: the capture is closed and the path
    // is set.
    if (saved.answer == DeviceError::None || saved.answer == DeviceError::NothingRecorded) {
        send_(QStringLiteral("close capture"));
        lastSavedPath_ = JoinPath(folder, saved.name + QStringLiteral(".wav"));
        saved.where = SavedRecording::Where::Folder;
    } else {
        QString rescueName;
        saved.rescueAnswer = save(rescueFolder, &rescueName);
        if (saved.rescueAnswer == DeviceError::None) {
            send_(QStringLiteral("close capture"));
            lastSavedPath_ = JoinPath(rescueFolder, rescueName + QStringLiteral(".wav"));
            saved.name = rescueName;
            saved.where = SavedRecording::Where::Rescue;
        }
        // Otherwise the device keeps the recording until the next one starts.
    }
    // If both saves fail, this holds the name tried in the folder, or the base without a folder.
    savedName_ = saved.name;
    return saved;
}

bool RecordingCycle::TakeServerLoss() {
    // Clearing the gap means that a second call only reports the stop's answer.
    return std::exchange(inGap_, false) || stopAnswer_ == DeviceError::NoAudioServer;
}

QList<RecordingCycle::Command> RecordingCycle::FinishStop() {
    lastRecordingName_ = savedName_ + QStringLiteral(".wav");
    elapsedSeconds_ = 0;
    recordedBeforePause_ = 0;
    state_ = RecordingState::Idle;
    // Emptied here, so each held-back command is handed out once.
    return std::exchange(heldBack_, {});
}

void RecordingCycle::Run(const Command& command) {
    if (stopping())
        heldBack_.append(command);
    else
        command();
}

void RecordingCycle::ServerLost() {
    // Only sound recorded counts; the device tries to reconnect.
    inGap_ = true;
    StopCounting();
}

void RecordingCycle::ServerBack() {
    inGap_ = false;
    if (state_ == RecordingState::Recording)
        StartCounting();
}

// The count follows the time recorded, not the ticks that arrived: a tick
// that comes late shows the time as it is and stops the recording then.
bool RecordingCycle::Tick(std::optional<double> chosenMinutes) {
    // With 1.5 chosen minutes, the recording stops once elapsedSeconds_ reaches 90.
    elapsedSeconds_ = NearestSeconds(RecordedMs());
    // Without chosen minutes the recording runs until it is stopped.
    return chosenMinutes && *chosenMinutes * 60 <= elapsedSeconds_;
}

qint64 RecordingCycle::RecordedMs() const {
    // For example, 40000 ms before a pause plus counting since 1000, read at 6000, gives 45000.
    return recordedBeforePause_ + (counting_ ? monotonicMs_() - recordingSince_ : 0);
}

void RecordingCycle::StartCounting() {
    if (!counting_) {
        recordingSince_ = monotonicMs_();
        counting_ = true;
    }
}

void RecordingCycle::StopCounting() {
    if (counting_) {
        recordedBeforePause_ += monotonicMs_() - recordingSince_;
        counting_ = false;
    }
}
