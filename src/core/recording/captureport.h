#pragma once

#include "audioformat.h"
#include "core/meter/audiolevels.h"
#include "recordingplan.h"

#include <QDateTime>
#include <QObject>
#include <QString>

// Why the capture refused a request or a save failed.
enum class CaptureError {
    None,
    UnsupportedFormat, // a format outside AudioFormat's bounds
    NotReady,          // the request does not fit the capture's state, or a save is under way
    NoAudioServer,     // the audio server cannot be reached, or has no such input
    WriteFailed,       // the recording could not be written (disk full)
    FileExists,        // a save would overwrite an existing file
    CannotSave,        // the target folder is missing or not writable
    NothingRecorded,   // a save without a recording
};

// A short English description of an error, for messages and test output.
QString CaptureErrorText(CaptureError error);

// What the capture reports by itself while it records.
struct CaptureEvent {
    // PartStarted: sound reached the threshold, or a part follows the one
    // before. PartEnded: a part is complete, its file finished at `path` and
    // left for the recorder to save. SilenceEnded: the recording ended on
    // silence; what it holds waits to be saved as after Stop.
    // ConnectionLost: a station's connection dropped (reason), and the
    // capture tries again after `retryMs`. ConnectionBack: it is back after
    // `gapMs`, and the recording goes on in a new part.
    enum class Kind {
        DiskFull,
        ServerLost,
        ServerBack,
        PartStarted,
        PartEnded,
        SilenceEnded,
        ConnectionLost,
        ConnectionBack
    };
    Kind kind = Kind::ServerLost;
    qint64 recordedMs = 0; // sound in the recording when it happened
    qint64 gapMs = 0;      // ServerBack: how long nothing could be recorded
    QString path;          // DiskFull: the unsaved recording
    QString reason;        // DiskFull, ServerLost: in the system's words
    // ServerBack: the input the recording goes on from, when the chosen one
    // was gone (its description); empty when it goes on from the same input.
    QString otherInput;
    // PartStarted, PartEnded: when the part's first sound was captured;
    // PartEnded: when its last was.
    QDateTime started;
    QDateTime ended;
    // PartStarted: the name the part is saved under if the recording stops
    // now; PartEnded: the name of the part that ended. Without its ending;
    // empty: the part is named after its times, as every recording is.
    QString name;
    // PartStarted, PartEnded: the file's ending when the capture chose it (a
    // station's own format, e.g. "aac"); empty: the plan's format's.
    QString ending;
    qint64 retryMs = 0; // ConnectionLost
};

// One recording at a time from an input of the audio server: opened in a
// format, started, paused and resumed, stopped, then saved to a file or
// discarded. The sound is kept on disk as it arrives, so a recording survives
// a busy or crashed program. Every signal comes on the thread that owns the
// port (the window thread).
class CapturePort : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // Discards a recording kept unsaved and prepares the next one, made as
    // `plan` says, from `input`: the audio server's name for it, empty for
    // the server's default input (followed when the user changes it).
    virtual CaptureError OpenRecording(const RecordingPlan& plan, const QString& input) = 0;
    // A WAV recording of all sound in `format`.
    CaptureError Open(const AudioFormat& format, const QString& input);
    virtual CaptureError Start() = 0;
    virtual CaptureError Pause() = 0;
    virtual CaptureError Resume() = 0;
    // Ends the sound; the recording is kept until it is saved or discarded.
    virtual void Stop() = 0;
    // Puts the kept recording (the part under way, when it is split) at `path`, never over an
    // existing file, and answers with saveFinished, perhaps before returning. A save across file
    // systems copies in the background and reports saveProgress meanwhile;
    // other requests answer NotReady until it ends. A failed save keeps the
    // recording for another try.
    virtual void Save(const QString& path) = 0;
    virtual void Discard() = 0;
    // Bytes free where recordings are kept while they are made; -1 when unknown.
    virtual qint64 FreeRecordingSpace() const = 0;
    // The sound in the recording so far, as its files hold it: the time
    // recorded, whatever the input's delays, pauses, gaps and silences.
    virtual qint64 RecordedMs() const = 0;
    // Why the last refused request was refused, in the system's words and
    // naming the folder, file or input concerned; empty when there is nothing
    // to add.
    virtual QString ErrorDetail() const = 0;

  signals:
    void saveProgress(int percent);
    void saveFinished(CaptureError result);
    void reported(const CaptureEvent& event);
    // While recording: the levels of the sound recorded, ten times a second.
    void levels(const AudioLevels& levels);
};
