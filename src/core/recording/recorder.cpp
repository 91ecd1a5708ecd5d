#include "recorder.h"

#include "core/files/paths.h"
#include "core/recording/minutes.h"
#include "core/recording/recordingname.h"
#include "core/recording/unsavedrecordings.h"
#include "core/system/clock.h"
#include "core/system/sleepinhibitor.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cmath>
#include <utility>

namespace {
constexpr int kTickMs = 1000;
// The room a recording without a limit is expected to need, for the warning
// of little space.
constexpr int kMinutesWithoutLimit = 10;
const QString kSleepReason = QStringLiteral("Recording audio");
// How long past its limit a recording whose input has stopped delivering
// goes on waiting for the sound that is missing.
constexpr qint64 kStalledInputGraceMs = 10000;
} // namespace

Recorder::Recorder(RecorderPorts ports, QObject* parent)
    : QObject(parent), ports_(std::move(ports)), ticker_(new QTimer(this)) {
    ticker_->setInterval(kTickMs);
    ticker_->setTimerType(Qt::PreciseTimer); // a coarse timer may drift by 5 % a tick
    connect(ticker_, &QTimer::timeout, this, &Recorder::Tick);
    connect(&ports_.capture, &CapturePort::saveFinished, this, &Recorder::SaveFinished);
    connect(&ports_.capture, &CapturePort::saveProgress, this, &Recorder::saveProgress);
    connect(&ports_.capture, &CapturePort::reported, this, &Recorder::Reported);
    connect(&ports_.capture, &CapturePort::levels, this, [this](const AudioLevels& measured) {
        if (state_ == RecorderState::Recording)
            emit levels(measured);
    });
}

Recorder::~Recorder() {
    ports_.sleepInhibitor.Release();
}

void Recorder::SetState(RecorderState state) {
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state);
}

void Recorder::Tell(const QString& text, MessageSeverity severity) {
    if (unattended_)
        qWarning("%s", qPrintable(text)); // nobody may be there to read the window
    emit message(text, severity);
}

bool Recorder::Record() {
    if (busy())
        return false;
    const QDateTime now = ports_.clock.Now();
    startStamp_ = StartStamp(now);
    // A station's ending comes with its first part, once its format is known.
    extension_ = FileExtension(encoding_.format);
    partName_.clear();
    CaptureError answer = ports_.capture.OpenRecording(Plan(now), input_);
    if (answer == CaptureError::None)
        answer = ports_.capture.Start();
    if (answer != CaptureError::None) {
        Tell(RefusedText(answer));
        FinishAtLimitWithoutRecording();
        return false;
    }
    inGap_ = false;
    diskFull_.reset();
    elapsedSeconds_ = 0;
    recordedBeforePause_ = 0;
    soundStarted_ = !WaitsForSound();
    StartCounting();
    ticker_->start();
    SetState(soundStarted_ ? RecorderState::Recording : RecorderState::Waiting);
    ports_.sleepInhibitor.Hold(kSleepReason);
    WarnOfLittleSpace();
    return true;
}

// Compressed formats take 16-bit sound whatever the channels (FLAC keeps
// 8-bit as it is), and Opus its own rates.
RecordingPlan Recorder::Plan(const QDateTime& start) const {
    RecordingPlan plan;
    plan.format = format_;
    plan.format.samplesPerSecond = RecordingRate(encoding_.format, format_.samplesPerSecond);
    if (encoding_.format != FileFormat::Wav && encoding_.format != FileFormat::Flac)
        plan.format.bitsPerSample = 16;
    plan.encoding = encoding_;
    plan.activation = WaitsForSound() ? activation_ : std::nullopt;
    plan.split = stationSource_ ? SplitRule{} : split_;
    plan.station = stationSource_;
    // The title is written as the file begins, when only a limited recording
    // knows when it will end.
    const bool endKnown =
        limitMinutes_ && !plan.activation && plan.split.kind == SplitRule::Kind::None;
    plan.tags.title =
        endKnown ? BaseName(startStamp_,
                            StopTime(start.addSecs(qint64(std::llround(*limitMinutes_ * 60)))))
                 : QStringLiteral("TandixRecording_") +
                       QString(startStamp_).replace(QLatin1Char(':'), QLatin1Char('-'));
    plan.tags.date = start.toString(QStringLiteral("yyyy-MM-dd"));
    plan.tags.station = station_;
    plan.tags.streamTitle = streamTitle_;
    return plan;
}

QString Recorder::RefusedText(CaptureError answer) const {
    const QString detail = ports_.capture.ErrorDetail();
    if (answer == CaptureError::NoAudioServer || detail.isEmpty())
        return QStringLiteral(
                   "Recording could not start: %1. Check that the sound system is running.")
            .arg(CaptureErrorText(answer));
    // The sound system is not the cause: say what is.
    return QStringLiteral("Recording could not start: %1 (%2).")
        .arg(CaptureErrorText(answer), detail);
}

// Said once per recording, which goes on: the user may free some space.
void Recorder::WarnOfLittleSpace() {
    const qint64 free = ports_.capture.FreeRecordingSpace();
    if (free < 0 || stationSource_)
        return; // a station's rate is its own
    const double minutes = limitMinutes_.value_or(kMinutesWithoutLimit);
    const qint64 bytesPerSecond = format_.bytesPerSecond();
    if (free >= static_cast<qint64>(minutes * 60 * bytesPerSecond))
        return;
    Tell(QStringLiteral("The disk that holds recordings while they are made has room for "
                        "only about %1 of recording at this quality. The recording stops "
                        "when the disk is full, and what was recorded is saved.")
             .arg(FormatElapsed(static_cast<int>(free / bytesPerSecond))));
}

// An unattended run that could not record still ends when its recording
// would have, so the run does not stay open for nobody.
void Recorder::FinishAtLimitWithoutRecording() {
    if (!unattended_ || !limitMinutes_)
        return;
    QTimer::singleShot(static_cast<int>(*limitMinutes_ * 60 * 1000), this, [this] {
        if (unattended_ && !busy())
            emit finished();
    });
}

void Recorder::Pause() {
    if (state_ != RecorderState::Recording && state_ != RecorderState::Waiting)
        return;
    ports_.capture.Pause();
    StopCounting();
    ticker_->stop();
    ports_.sleepInhibitor.Release();
    SetState(RecorderState::Paused);
}

void Recorder::Resume() {
    if (state_ != RecorderState::Paused)
        return;
    if (!inGap_)
        StartCounting();
    ports_.capture.Resume();
    ports_.sleepInhibitor.Hold(kSleepReason);
    ticker_->start();
    SetState(soundStarted_ ? RecorderState::Recording : RecorderState::Waiting);
}

void Recorder::Stop() {
    if (state_ != RecorderState::Recording && state_ != RecorderState::Paused &&
        state_ != RecorderState::Waiting)
        return;
    ports_.capture.Stop();
    StopCounting();
    ticker_->stop();
    ports_.sleepInhibitor.Release();
    SetState(RecorderState::Saving);
    QString stamp = startStamp_;
    baseName_ = !partName_.isEmpty() ? partName_
                                     : BaseName(stamp.replace(QLatin1Char(':'), QLatin1Char('-')),
                                                StopTime(ports_.clock.Now()));
    folderAnswer_ = CaptureError::None;
    if (folder_.isEmpty()) {
        folderAnswer_ = CaptureError::CannotSave;
        rescueFolder_ = ports_.rescueFolder();
        saveStep_ = SaveStep::Rescue;
        SaveInto(rescueFolder_);
        return;
    }
    saveStep_ = SaveStep::Folder;
    SaveInto(folder_);
}

void Recorder::SaveInto(const QString& folder) {
    saveName_ = partName_.isEmpty() ? FreeName(folder, baseName_, extension_)
                                    : FreeTitleName(folder, baseName_, extension_);
    saveTarget_ = JoinPath(folder, saveName_ + QLatin1Char('.') + extension_);
    ports_.capture.Save(saveTarget_); // answers through SaveFinished
}

// When the recording folder cannot take the recording (none chosen, missing,
// not writable, disk full) it goes to the rescue folder instead, decided now,
// and the user is told where.
void Recorder::SaveFinished(CaptureError result) {
    const SaveStep step = std::exchange(saveStep_, SaveStep::None);
    if (step == SaveStep::None)
        return;
    if (step == SaveStep::Folder) {
        if (result == CaptureError::None || result == CaptureError::NothingRecorded) {
            if (result == CaptureError::None)
                lastSavedPath_ = saveTarget_;
            lastRecordingName_ = saveName_ + QLatin1Char('.') + extension_;
            SaveDone(result == CaptureError::None);
            return;
        }
        folderAnswer_ = result;
        rescueFolder_ = ports_.rescueFolder();
        saveStep_ = SaveStep::Rescue;
        SaveInto(rescueFolder_);
        return;
    }
    const QString why =
        folder_.isEmpty()
            ? QStringLiteral("No folder for recordings has been chosen.")
            : QStringLiteral("It could not be saved in \"%1\": %2.")
                  .arg(QDir::toNativeSeparators(folder_), CaptureErrorText(folderAnswer_));
    if (result == CaptureError::None) {
        lastSavedPath_ = saveTarget_;
        lastRecordingName_ = saveName_ + QLatin1Char('.') + extension_;
        Tell(QStringLiteral("%1 The recording was saved as \"%2\".")
                 .arg(why, QDir::toNativeSeparators(lastSavedPath_)));
        SaveDone(true);
        return;
    }
    // The capture lets go of the recording where it is kept while it is made:
    // the next start offers it again.
    lastRecordingName_ = baseName_ + QLatin1Char('.') + extension_;
    Tell(QStringLiteral(
             "%1 It could not be saved in \"%2\" either: %3. The recording is kept, and offered "
             "again the next time Tandix Audio Recorder starts.")
             .arg(why, QDir::toNativeSeparators(rescueFolder_), CaptureErrorText(result)));
    SaveDone(false);
}

void Recorder::SaveDone(bool savedToFile) {
    if (std::exchange(inGap_, false))
        Tell(QStringLiteral(
            "The sound system was lost during the recording and did not come back. The saved "
            "file holds the sound up to that moment."));
    if (const std::optional<CaptureEvent> full = std::exchange(diskFull_, std::nullopt))
        Tell(QStringLiteral("The disk that holds recordings while they are made is full "
                            "(%1). The recording stopped after %2; that much was kept "
                            "and saved as \"%3\".")
                 .arg(full->reason, FormatElapsed(NearestSeconds(full->recordedMs)),
                      QDir::toNativeSeparators(lastSavedPath_)));
    elapsedSeconds_ = 0;
    recordedBeforePause_ = 0;
    // What follows a saved recording (its MP3) starts before anything that
    // the end of the save lets go on, such as closing the window.
    if (savedToFile)
        emit saved(lastSavedPath_);
    SetState(RecorderState::Idle);
    if (unattended_)
        emit finished();
}

void Recorder::Reported(const CaptureEvent& event) {
    switch (event.kind) {
    case CaptureEvent::Kind::PartStarted:
        startStamp_ = StartStamp(event.started);
        partName_ = event.name;
        if (!event.ending.isEmpty())
            extension_ = event.ending;
        soundStarted_ = true;
        if (state_ == RecorderState::Waiting)
            SetState(RecorderState::Recording);
        break;
    case CaptureEvent::Kind::PartEnded:
        SavePart(event);
        // Until the next part starts, which a split does at once.
        soundStarted_ = false;
        partName_.clear();
        if (state_ == RecorderState::Recording && WaitsForSound())
            SetState(RecorderState::Waiting);
        break;
    case CaptureEvent::Kind::SilenceEnded:
        Stop();
        break;
    case CaptureEvent::Kind::DiskFull:
        // The capture has stopped; the recording is saved as after Stop.
        diskFull_ = event;
        Stop();
        break;
    case CaptureEvent::Kind::ServerLost:
        // Only sound recorded counts; the capture tries to reconnect.
        inGap_ = true;
        StopCounting();
        break;
    case CaptureEvent::Kind::ServerBack: {
        inGap_ = false;
        if (state_ == RecorderState::Recording)
            StartCounting();
        const QString gap = FormatElapsed(NearestSeconds(event.gapMs));
        if (event.otherInput.isEmpty())
            Tell(QStringLiteral("The sound system was lost for %1 during the recording. The "
                                "recording went on when it came back; that gap is missing "
                                "from it.")
                     .arg(gap));
        else
            Tell(QStringLiteral("The sound system was lost for %1 during the recording. When it "
                                "came back the chosen input was gone, so the recording went on "
                                "from \"%2\"; that gap is missing from it.")
                     .arg(gap, event.otherInput));
        break;
    }
    case CaptureEvent::Kind::ConnectionLost:
        Tell(QStringLiteral("The connection to the station was lost (%1). Trying again in %2 s.")
                 .arg(event.reason)
                 .arg(qMax<qint64>(1, (event.retryMs + 999) / 1000)));
        break;
    case CaptureEvent::Kind::ConnectionBack:
        Tell(QStringLiteral("The station is back after %1; the recording goes on in a new part.")
                 .arg(FormatElapsed(NearestSeconds(event.gapMs))));
        break;
    }
}

// The count follows the sound recorded, not the ticks that arrived: a tick
// that comes late shows the time as it is and stops the recording then.
void Recorder::Tick() {
    if (state_ != RecorderState::Recording && state_ != RecorderState::Paused &&
        state_ != RecorderState::Waiting)
        return;
    elapsedSeconds_ = NearestSeconds(RecordedMs());
    emit elapsedChanged(elapsedSeconds_);
    // Without a limit the recording runs until it is stopped. An input that
    // stops delivering still ends a limited recording, a little after the
    // clock says it should have. One that waits for sound is limited by the
    // clock: a scheduled slot ends on time however much sound came.
    // A station is limited by the clock too: the time it was away counts.
    const bool byClock = WaitsForSound() || stationSource_;
    if (limitMinutes_ &&
        (byClock ? *limitMinutes_ * 60000 <= CountedMs()
                 : (*limitMinutes_ * 60 <= elapsedSeconds_ ||
                    *limitMinutes_ * 60000 + kStalledInputGraceMs <= CountedMs()))) {
        emit limitReached();
        Stop();
    }
}

qint64 Recorder::RecordedMs() const {
    return busy() ? ports_.capture.RecordedMs() : 0;
}

qint64 Recorder::CountedMs() const {
    return recordedBeforePause_ + (counting_ ? ports_.clock.MonotonicMs() - recordingSince_ : 0);
}

void Recorder::StartCounting() {
    if (!counting_) {
        recordingSince_ = ports_.clock.MonotonicMs();
        counting_ = true;
    }
}

void Recorder::StopCounting() {
    if (counting_) {
        recordedBeforePause_ += ports_.clock.MonotonicMs() - recordingSince_;
        counting_ = false;
    }
}

// A part that a split or a silence ended is saved while the next one is
// recorded, named after its own start and end. One that cannot be saved
// stays with the unsaved recordings, which the next start offers again.
void Recorder::SavePart(const CaptureEvent& event) {
    const QString folder = FolderForSaving();
    const QString base = !event.name.isEmpty()
                             ? event.name
                             : BaseName(StartStamp(event.started), StopTime(event.ended));
    const QString ending = event.ending.isEmpty() ? extension_ : event.ending;
    const QString free =
        event.name.isEmpty() ? FreeName(folder, base, ending) : FreeTitleName(folder, base, ending);
    const QString name = free + QLatin1Char('.') + ending;
    const QString target = JoinPath(folder, name);
    UnsavedRecordings::Recording part;
    part.path = event.path;
    part.started = event.started;
    part.lastWritten = event.ended;
    ports_.unsavedRecordings.Save(
        part, target, this, [this, target, name](bool saved, const QString& reason) {
            if (!saved) {
                Tell(QStringLiteral(
                         "A part of the recording could not be saved as \"%1\": %2. It is "
                         "kept, and offered again the next time Tandix Audio Recorder "
                         "starts.")
                         .arg(QDir::toNativeSeparators(target), reason));
                return;
            }
            lastSavedPath_ = target;
            lastRecordingName_ = name;
            emit partSaved(target);
        });
}

void Recorder::SetFolder(const QString& folder) {
    if (folder == folder_)
        return;
    folder_ = folder;
    emit folderChanged();
}

QString Recorder::FolderForSaving() const {
    const QFileInfo folder(folder_);
    if (!folder_.isEmpty() && folder.isDir() && folder.isWritable())
        return folder_;
    return ports_.rescueFolder();
}

// Nobody is there to ask: each is saved under a name that says it was
// recovered, and nothing is deleted.
void Recorder::SaveUnsavedRecordings() {
    SaveUnsaved(ports_.unsavedRecordings.Find(), {});
}

void Recorder::SaveUnsaved(QList<UnsavedRecordings::Recording> left, QStringList folders) {
    if (left.isEmpty())
        return;
    if (folders.isEmpty())
        folders = QStringList{FolderForSaving(), ports_.rescueFolder()};
    const UnsavedRecordings::Recording recording = left.first();
    const QString folder = folders.takeFirst();
    const QString base = RecoveredBaseName(recording.started, recording.lastWritten, true);
    // Saved in its own format: the ending of the file it was recorded into.
    const QString ending = QFileInfo(recording.path).suffix();
    const QString target = JoinPath(folder, FreeName(folder, base, ending) + '.' + ending);
    ports_.unsavedRecordings.Save(
        recording, target, this,
        [this, left, folders, target](bool saved, const QString& reason) mutable {
            const UnsavedRecordings::Recording recording = left.takeFirst();
            if (saved) {
                qWarning("A recording left unsaved by an earlier run was recovered and saved as "
                         "\"%s\".",
                         qPrintable(QDir::toNativeSeparators(target)));
            } else if (!folders.isEmpty()) {
                left.prepend(recording); // the rescue folder next
                return SaveUnsaved(left, folders);
            } else {
                qWarning("A recording left unsaved by an earlier run (\"%s\") could not be "
                         "saved: %s. It is kept where it is.",
                         qPrintable(QDir::toNativeSeparators(recording.path)), qPrintable(reason));
            }
            SaveUnsaved(left, {});
        });
}

void Recorder::RemoveUnfinishedCopies() {
    if (!folder_.isEmpty())
        ports_.unsavedRecordings.RemoveLeftovers(folder_);
    ports_.unsavedRecordings.RemoveLeftovers(ports_.rescueFolder());
}
