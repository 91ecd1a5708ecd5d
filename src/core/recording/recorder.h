#pragma once

#include "audioformat.h"
#include "captureport.h"
#include "encoding.h"
#include "soundrules.h"
#include "unsavedrecordings.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Clock;
class QTimer;
class SleepInhibitor;

// Waiting: Record was pressed and the recording starts on sound.
enum class RecorderState { Idle, Waiting, Recording, Paused, Saving };
enum class MessageSeverity { Plain, Information, Critical };

// What the recorder works with.
struct RecorderPorts {
    CapturePort& capture;
    Clock& clock;
    SleepInhibitor& sleepInhibitor;
    UnsavedRecordings& unsavedRecordings;
    // Where a recording goes when its own folder cannot take it (the Music
    // folder, else home), asked each time it is needed.
    std::function<QString()> rescueFolder;
};

// One recording after another, from Record to the saved file: the state, the
// start stamp and the file name, the recorded time (the sound in the file),
// the minutes limit, the rescue folder, a full
// disk and a lost audio server, sleep held off while recording, and unattended
// runs. Windows and the command line show what it emits and send it commands.
class Recorder : public QObject {
    Q_OBJECT

  public:
    explicit Recorder(RecorderPorts ports, QObject* parent = nullptr);
    ~Recorder() override;

    // What the next recording takes; a recording under way keeps its own.
    void SetFormat(const AudioFormat& format) { format_ = format; }
    void SetInput(const QString& input) { input_ = input; }
    void SetEncoding(const Encoding& encoding) { encoding_ = encoding; }
    // None: recording starts at once.
    void SetActivation(const std::optional<SoundActivation>& activation) {
        activation_ = activation;
    }
    void SetSplit(const SplitRule& split) { split_ = split; }
    // The station recorded and its title, for the file's tags; empty for an
    // input. A title that changes during the recording replaces the last.
    void SetStationTag(const QString& station) { station_ = station; }
    void SetStreamTitle(const QString& title) { streamTitle_ = title; }
    // A station recorded as it is broadcast, in place of the input; its own
    // format, parts and names replace the format, encoding, activation and
    // split. None: the input is recorded.
    void SetStationSource(const std::optional<StationSource>& source) { stationSource_ = source; }
    // Empty: none chosen, recordings go to the rescue folder.
    void SetFolder(const QString& folder);
    // Applies to the recording under way as well; none: it runs until stopped.
    void SetLimitMinutes(std::optional<double> minutes) { limitMinutes_ = minutes; }
    // Unattended, nobody may be there: messages also go to stderr, and once
    // the recording is saved the run is finished.
    void SetUnattended(bool unattended) { unattended_ = unattended; }

    // False when the recording could not start; a message says why.
    bool Record();
    void Pause();
    void Resume();
    // Stops and saves, in the background when the save copies; the state is
    // Saving until it is done.
    void Stop();
    // Recordings that an earlier run left unsaved, saved at once under names
    // that say so, into the recording folder or else the rescue folder.
    void SaveUnsavedRecordings();
    // Removes what saves killed midway left in the recording and rescue folders.
    void RemoveUnfinishedCopies();

    // Brings the recorded time up to date and stops at the limit; the
    // recorder's own timer calls it every second while recording.
    void Tick();

    RecorderState state() const { return state_; }
    bool busy() const { return state_ != RecorderState::Idle; }
    bool unattended() const { return unattended_; }
    const AudioFormat& format() const { return format_; }
    const QString& input() const { return input_; }
    const Encoding& encoding() const { return encoding_; }
    const std::optional<SoundActivation>& activation() const { return activation_; }
    const SplitRule& split() const { return split_; }
    const std::optional<StationSource>& stationSource() const { return stationSource_; }
    const QString& folder() const { return folder_; }
    std::optional<double> limitMinutes() const { return limitMinutes_; }
    int elapsedSeconds() const { return elapsedSeconds_; }
    // The sound in the recording under way, as its file holds it; 0 while idle.
    qint64 RecordedMs() const;
    const QString& startStamp() const { return startStamp_; }
    // The saved file's name with its ending; "empty" before the first recording.
    const QString& lastRecordingName() const { return lastRecordingName_; }
    // Where the last saved recording went, folder and name.
    const QString& lastSavedPath() const { return lastSavedPath_; }
    // The recording folder when it can take files, else the rescue folder.
    QString FolderForSaving() const;

  signals:
    void stateChanged(RecorderState state);
    void elapsedChanged(int seconds);
    // The recording reached its limit and stops by itself.
    void limitReached();
    void message(const QString& text, MessageSeverity severity);
    void saveProgress(int percent);
    void saved(const QString& path);
    // A part of a split recording was saved; the recording goes on.
    void partSaved(const QString& path);
    // Another recording folder was set.
    void folderChanged();
    // While recording: the recording's levels, ten times a second.
    void levels(const AudioLevels& levels);
    // An unattended run is over: its recording is saved, or it could not
    // start and its minutes have passed.
    void finished();

  private:
    enum class SaveStep { None, Folder, Rescue };

    void SetState(RecorderState state);
    void Tell(const QString& text, MessageSeverity severity = MessageSeverity::Information);
    QString RefusedText(CaptureError error) const;
    RecordingPlan Plan(const QDateTime& start) const;
    void SavePart(const CaptureEvent& event);
    void WarnOfLittleSpace();
    void FinishAtLimitWithoutRecording();
    void SaveInto(const QString& folder);
    void SaveFinished(CaptureError result);
    void SaveDone(bool savedToFile);
    void Reported(const CaptureEvent& event);
    // One after another, so that each name is chosen once the one before is taken.
    void SaveUnsaved(QList<UnsavedRecordings::Recording> left, QStringList folders);
    // Time from the monotonic clock less pauses and gaps: it ends a limited
    // recording whose input delivers nothing.
    qint64 CountedMs() const;
    // Whether Record waits for sound: a station recorded as it is broadcast
    // never does, its sound is not measured.
    bool WaitsForSound() const { return activation_ && !stationSource_; }
    void StartCounting();
    void StopCounting();

    RecorderPorts ports_;
    QTimer* ticker_;
    AudioFormat format_;
    QString input_;
    Encoding encoding_;
    std::optional<SoundActivation> activation_;
    SplitRule split_;
    QString station_;
    QString streamTitle_;
    std::optional<StationSource> stationSource_;
    QString folder_;
    std::optional<double> limitMinutes_;
    bool unattended_ = false;

    RecorderState state_ = RecorderState::Idle;
    QString extension_ = QStringLiteral("wav"); // of the recording under way
    bool soundStarted_ = false;                 // a part is open: not waiting for sound
    // The name the capture gave the part under way (a station's title); empty:
    // it is named after its times.
    QString partName_;
    QString startStamp_;
    QString baseName_; // the name the recording is saved under, without letters
    QString lastRecordingName_ = QStringLiteral("empty");
    QString lastSavedPath_;
    int elapsedSeconds_ = 0;
    // Time from the monotonic clock less the paused time, so a busy thread
    // that misses ticks does not lose any.
    qint64 recordedBeforePause_ = 0;
    qint64 recordingSince_ = 0;
    bool counting_ = false;
    // The audio server is gone and the capture tries to reconnect.
    bool inGap_ = false;
    std::optional<CaptureEvent> diskFull_;

    SaveStep saveStep_ = SaveStep::None;
    QString saveTarget_;
    QString saveName_;
    CaptureError folderAnswer_ = CaptureError::None;
    QString rescueFolder_;
};
