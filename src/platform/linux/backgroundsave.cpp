/*
 * Moves a finished recording to its saved name, and copies it on a worker thread when the rename
 * would cross file systems. Start tries a plain rename first, and only EXDEV starts the copier
 * thread. The copier queues its progress and its result back to the owner's thread. There the
 * thread is joined and finished_ receives the error mapped to a CaptureError, with a detail text.
 */
#include "backgroundsave.h"

#include "savefile.h"

#include <QFileInfo>
#include <QObject>

#include <cerrno>
#include <utility>

BackgroundSave::BackgroundSave(QObject* owner, Progress progress, Finished finished)
    : owner_(owner), progress_(std::move(progress)), finished_(std::move(finished)) {
}

// The copy finishes: the recording is not left half-saved.
BackgroundSave::~BackgroundSave() {
    Wait();
}

void BackgroundSave::Wait() {
    if (copier_.joinable())
        copier_.join();
}

void BackgroundSave::Start(const QString& from, const QString& to) {
    const int error = RenameWithoutReplacing(from, to);
    // Any result but EXDEV, success included, is final and is reported before Start returns.
    if (error != EXDEV) {
        Finish(error, to);
        return;
    }
    running_ = true;
    copier_ = std::thread([this, from, to] {
        const int copyError = CopyThenRename(from, to, [this](int percent) {
            // Queued so that progress_ runs on the owner's thread, not on the copier.
            QMetaObject::invokeMethod(
                owner_, [this, percent] { progress_(percent); }, Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(
            owner_,
            [this, copyError, to] {
                // This runs only after the copier has posted its last message, so the join waits
                // at most for the thread to return.
                copier_.join();
                running_ = false;
                Finish(copyError, to);
            },
            Qt::QueuedConnection);
    });
}

// The detail names the file when one of that name stands in the way, else
// its folder.
void BackgroundSave::Finish(int error, const QString& to) {
    if (error == 0) {
        finished_(CaptureError::None, {});
        return;
    }
    // For example, EEXIST on /a/b.wav gives "/a/b.wav: " followed by the system's text, while
    // other errors on that file name the folder /a.
    const QString where = error == EEXIST ? to : QFileInfo(to).absolutePath();
    finished_(SaveErrorFor(error), QStringLiteral("%1: %2").arg(where, qt_error_string(error)));
}
