/*
 * Moves a finished recording into place without replacing anything. Start() tries a rename and
 * reports the result at once, unless the two paths are on different file systems (EXDEV). In that
 * case a worker thread copies and renames, and queues its progress and its result to the owner's
 * thread. The queued result joins the thread and clears running_ before Finish() turns the errno
 * into a CaptureError with a detail. CheckTarget() tests the target beforehand, and the destructor
 * waits for a running copy.
 */
#include "backgroundsave.h"

#include "savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// "PATH: the system's words for the error".
QString Detail(const QString& path, int error) {
    return QStringLiteral("%1: %2").arg(path, qt_error_string(error));
}

// Why no file can be made in `folder`, as an errno.
int FolderError(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    struct stat status {};
    if (stat(name.constData(), &status) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode))
        return ENOTDIR;
    if (access(name.constData(), W_OK | X_OK) != 0)
        return errno;
    // When stat() and access() both succeed, Qt still judged the folder unusable, and EACCES is
    // reported as the reason.
    return EACCES;
}

} // namespace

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

CaptureError BackgroundSave::CheckTarget(const QString& to, QString* detail) {
    const QFileInfo target(to);
    if (target.exists() || target.isSymLink()) {
        *detail = Detail(to, EEXIST);
        return CaptureError::FileExists;
    }
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        *detail = Detail(folder.filePath(), FolderError(folder.filePath()));
        return CaptureError::CannotSave;
    }
    return CaptureError::None;
}

void BackgroundSave::Start(const QString& from, const QString& to) {
    const int error = RenameWithoutReplacing(from, to);
    // Success and every error other than EXDEV are final; only a move across file systems goes on
    // to the copy.
    if (error != EXDEV) {
        Finish(error, to);
        return;
    }
    running_ = true;
    copier_ = std::thread([this, from, to] {
        const int copyError = CopyThenRename(from, to, [this](int percent) {
            QMetaObject::invokeMethod(
                owner_, [this, percent] { progress_(percent); }, Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(
            owner_,
            [this, copyError, to] {
                // The worker has nothing left to do once this call is queued, so the join returns
                // promptly.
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
    const QString where = error == EEXIST ? to : QFileInfo(to).absolutePath();
    finished_(SaveErrorFor(error), Detail(where, error));
}
