#pragma once

#include "backgroundsave.h"
#include "core/recording/captureport.h"

#include <QString>

// What the audio server's capture and a station's share: each records into
// files in the folder of unsaved recordings, and keeps its recording there
// after Stop, which Save moves into place. A save across file systems copies
// the recording on a worker thread; a request meanwhile is answered NotReady
// and changes nothing. A recording whose save failed stays where it is,
// whole and unlocked, so that the next start offers it again; any other is
// discarded when the next recording is opened or the capture goes.
//
// A capture says through the hooks below what its kept recording is; its
// destructor calls WaitAndLetGo() first.
class ScratchFileCapture : public CapturePort {
    Q_OBJECT

  public:
    void Save(const QString& path) override;
    void Discard() override;
    qint64 FreeRecordingSpace() const override;
    QString ErrorDetail() const override;

  protected:
    // `scratchFolder` empty: the user's folder of unsaved recordings.
    explicit ScratchFileCapture(const QString& scratchFolder);

    const QString& scratchFolder() const { return scratchFolder_; }
    // A copy runs: the kept recording is still in use.
    bool saving() const { return save_.running(); }
    // Answers `error`; ErrorDetail() says `detail` from now on.
    CaptureError Refuse(CaptureError error, const QString& detail = {});
    // Keeps a recording whose save failed for the next start, else discards
    // it: when the next recording is opened.
    void LetGo();
    // Waits for a copy under way to end, then lets the recording go: first
    // in the destructor of a capture, while its kept recording still exists.
    void WaitAndLetGo();
    // An event of `kind` with the sound recorded so far.
    CaptureEvent EventNow(CaptureEvent::Kind kind) const;
    // "PATH: the system's words for the error".
    static QString Detail(const QString& path, int error);

    // Stops, and says where the recording that Save moves into place is;
    // empty when nothing was recorded.
    virtual QString StopAndKeep() = 0;
    // Whether a recording is kept.
    virtual bool HasKept() const = 0;
    // Completes the kept recording's file for the move, still locked, so
    // that another copy of the program never takes it for one a crash left
    // behind; false with the errno in `error` when that fails.
    virtual bool FinishKept(int* error) = 0;
    // Lets go of the kept recording where it is now, complete and unlocked:
    // saved, or left for the next start.
    virtual void ReleaseKept() = 0;
    // Deletes the kept recording, when there is one.
    virtual void DeleteKept() = 0;

  private:
    void Saved(CaptureError error, const QString& detail);

    QString scratchFolder_;
    QString errorDetail_; // why the last refused request was
    BackgroundSave save_;
    bool saveFailed_ = false; // a save of the kept recording was refused
};
