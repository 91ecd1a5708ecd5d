#pragma once

#include "core/recording/deviceerror.h"
#include "core/recording/qualitypreset.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

enum class RecordingState { Idle, Recording, Paused, Stopping };

// Where Save put the recording.
struct SavedRecording {
    enum class Where { Folder, Rescue, Kept };
    Where where = Where::Kept;
    QString name;                                 // without ".wav"
    DeviceError answer = DeviceError::None;       // the folder's; CannotSave without a folder
    DeviceError rescueAnswer = DeviceError::None; // the rescue folder's, when it was tried
};

// One recording after another on the capture device "capture": the commands
// each step sends, the recording's names, the time it has recorded, and the
// commands that wait while Stop saves. Time comes from the caller: the
// monotonic clock for recorded time, the date and time for the names.
class RecordingCycle {
  public:
    using Command = std::function<void()>;
    // Sends one command string to the capture device and gives its answer.
    using Send = std::function<DeviceError(const QString& command)>;

    RecordingCycle(Send send, std::function<qint64()> monotonicMs);

    // Closes whatever is open and opens the device, as start-up does.
    void Prepare();

    // Record, in two steps so that the input can be chosen between them:
    // first the start stamp, a fresh device and its format (none: the format
    // it opens with) ...
    void BeginRecord(const QDateTime& now, const std::optional<QualityPreset>& preset);
    // ... then the recording itself. A refusal leaves the cycle idle.
    DeviceError StartRecording();

    void Pause();
    void Resume();

    // Stop, in steps the window shows between: the device stops and the
    // count ends; from here until FinishStop, commands are held back.
    void Stop();
    // Saves under the first free name in `folder`, else in `rescueFolder`;
    // the name runs from the start stamp to `stopped`.
    SavedRecording Save(const QDateTime& stopped, const QString& folder,
                        const QString& rescueFolder);
    // Whether the audio server was lost and not back when the recording
    // stopped; asked once per Stop.
    bool TakeServerLoss();
    // Back to idle; returns the commands held back since Stop began.
    QList<Command> FinishStop();

    // Runs `command` now, or holds it back while Stop saves.
    void Run(const Command& command);
    // The window was closed while Stop saved: it closes once Stop is done.
    void CloseAfterStop() { closeAfterStop_ = true; }
    bool closeAfterStop() const { return closeAfterStop_; }

    // The audio server went away or came back while recording: the gap does
    // not count as recorded time.
    void ServerLost();
    void ServerBack();

    // The one-second tick: updates elapsedSeconds and tells whether the
    // recording has reached the chosen minutes and must stop.
    bool Tick(std::optional<double> chosenMinutes);
    // Sound recorded so far, less pauses and gaps.
    qint64 RecordedMs() const;

    RecordingState state() const { return state_; }
    bool paused() const { return state_ == RecordingState::Paused; }
    bool stopping() const { return state_ == RecordingState::Stopping; }
    int elapsedSeconds() const { return elapsedSeconds_; }
    const QString& startStamp() const { return startStamp_; }
    // The saved file's name with ".wav"; "empty" before the first recording.
    const QString& lastRecordingName() const { return lastRecordingName_; }
    // Where the last Save put the recording, folder and name; empty when it
    // could save it nowhere.
    const QString& lastSavedPath() const { return lastSavedPath_; }

  private:
    void StartCounting();
    void StopCounting();

    Send send_;
    std::function<qint64()> monotonicMs_;
    RecordingState state_ = RecordingState::Idle;
    QString startStamp_;
    QString savedName_;
    QString lastRecordingName_ = QStringLiteral("empty");
    QString lastSavedPath_;
    int elapsedSeconds_ = 0;
    // Recorded time from the monotonic clock less the paused time, so a busy
    // window thread that misses ticks does not lose any.
    qint64 recordedBeforePause_ = 0;
    qint64 recordingSince_ = 0;
    bool counting_ = false;
    // The audio server is gone and the device tries to reconnect.
    bool inGap_ = false;
    DeviceError stopAnswer_ = DeviceError::None;
    bool closeAfterStop_ = false;
    QList<Command> heldBack_;
};
