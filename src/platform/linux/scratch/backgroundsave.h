#pragma once

#include "core/recording/captureport.h"

#include <QString>

#include <functional>
#include <thread>

class QObject;

// Puts a capture's finished file in place: a rename when both are on one
// file system, else a copy on a worker thread, so that the window goes on.
// The copy's progress and the result are told on the owner's thread, the
// result last; what is still queued when the owner is destroyed is dropped
// with it.
class BackgroundSave {
  public:
    using Progress = std::function<void(int percent)>;
    // CaptureError::None with an empty detail, or the refusal and its detail.
    using Finished = std::function<void(CaptureError error, const QString& detail)>;

    BackgroundSave(QObject* owner, Progress progress, Finished finished);
    ~BackgroundSave();
    BackgroundSave(const BackgroundSave&) = delete;
    BackgroundSave& operator=(const BackgroundSave&) = delete;

    // Why `to` cannot take a save, asked before the capture lets go of its
    // file: FileExists when something stands there, CannotSave when its
    // folder is missing or not writable; None when it can. `detail` names the
    // file or folder, with the system's reason.
    static CaptureError CheckTarget(const QString& to, QString* detail);

    // Moves `from` to `to`, never over an existing file. A rename is told
    // before this returns, a copy once it ends.
    void Start(const QString& from, const QString& to);
    // A copy runs: `from` is still in use.
    bool running() const { return running_; }
    // Blocks until a running copy ends; its result is not told.
    void Wait();

  private:
    void Finish(int error, const QString& to);

    QObject* owner_;
    Progress progress_;
    Finished finished_;
    std::thread copier_;
    bool running_ = false;
};
