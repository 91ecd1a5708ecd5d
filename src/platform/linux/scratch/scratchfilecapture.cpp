/*
 * Carries a capture's kept recording from Stop to its final place. Save stops the recording,
 * checks the target, finishes the file still locked and hands it to BackgroundSave, which reports
 * back through Saved. saveFailed_ marks a kept recording that is still owed a save, and LetGo
 * reads it to choose between releasing the file for the next start and deleting it. Refuse stores
 * the detail that ErrorDetail reports afterwards.
 */
#include "scratchfilecapture.h"

#include "scratchfolder.h"

ScratchFileCapture::ScratchFileCapture(const QString& scratchFolder)
    : scratchFolder_(scratchFolder.isEmpty() ? DefaultScratchFolder() : scratchFolder),
      save_(
          this, [this](int percent) { emit saveProgress(percent); },
          [this](CaptureError error, const QString& detail) { Saved(error, detail); }) {
}

void ScratchFileCapture::WaitAndLetGo() {
    save_.Wait(); // before the file it copies is let go
    LetGo();
}

qint64 ScratchFileCapture::FreeRecordingSpace() const {
    return FreeScratchSpace(scratchFolder_);
}

QString ScratchFileCapture::ErrorDetail() const {
    return errorDetail_;
}

CaptureError ScratchFileCapture::Refuse(CaptureError error, const QString& detail) {
    errorDetail_ = detail;
    return error;
}

QString ScratchFileCapture::Detail(const QString& path, int error) {
    return QStringLiteral("%1: %2").arg(path, qt_error_string(error));
}

CaptureEvent ScratchFileCapture::EventNow(CaptureEvent::Kind kind) const {
    CaptureEvent event;
    event.kind = kind;
    event.recordedMs = RecordedMs();
    return event;
}

void ScratchFileCapture::Save(const QString& path) {
    // While a copy runs, the recording is neither stopped nor touched; the request is only
    // answered NotReady.
    if (save_.running()) {
        emit saveFinished(Refuse(CaptureError::NotReady));
        return;
    }
    const QString kept = StopAndKeep();
    if (kept.isEmpty()) {
        emit saveFinished(Refuse(CaptureError::NothingRecorded));
        return;
    }
    saveFailed_ = true; // until it is saved: a refusal below keeps it
    QString detail;
    if (const CaptureError refused = BackgroundSave::CheckTarget(path, &detail);
        refused != CaptureError::None) {
        emit saveFinished(Refuse(refused, detail));
        return;
    }
    // Kept locked until the move is done.
    if (int error = 0; !FinishKept(&error)) {
        emit saveFinished(Refuse(CaptureError::WriteFailed, Detail(kept, error)));
        return;
    }
    save_.Start(kept, path);
}

// Runs when the background save ends. Only success clears saveFailed_, so after a failure a later
// LetGo keeps the file rather than deleting it.
void ScratchFileCapture::Saved(CaptureError error, const QString& detail) {
    if (error == CaptureError::None) {
        ReleaseKept();
        saveFailed_ = false;
    }
    emit saveFinished(Refuse(error, detail));
}

void ScratchFileCapture::Discard() {
    if (save_.running())
        return;
    Stop();
    DeleteKept();
    saveFailed_ = false;
}

void ScratchFileCapture::LetGo() {
    // With nothing kept, or no failed save, Discard deletes the recording.
    if (!HasKept() || !saveFailed_)
        return Discard();
    Stop();
    ReleaseKept();
    saveFailed_ = false;
}
