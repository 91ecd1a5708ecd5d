#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kCopyChunk = 1 << 20;

using Progress = std::function<void(int percent)>;

// rename() that fails with EEXIST instead of replacing. Where the file system
// has no such rename, link() and unlink(); where it has no links either (FAT),
// a check and a plain rename.
int RenameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (link(from.constData(), to.constData()) == 0) {
        unlink(from.constData());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    if (access(to.constData(), F_OK) == 0)
        return EEXIST;
    return rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// Writes each chunk back to disk while the next one is copied, so that the
// progress shown is what has reached the disk rather than the page cache, and
// the final fsync has little left to do. Failures here are left to that fsync.
void FlushBehind(int fd, qint64 offset, qint64 bytes, qint64 previousOffset) {
    sync_file_range(fd, offset, bytes, SYNC_FILE_RANGE_WRITE);
    if (previousOffset >= 0)
        sync_file_range(fd, previousOffset, offset - previousOffset,
                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                            SYNC_FILE_RANGE_WAIT_AFTER);
}

} // namespace

int CopyThenRename(const QString& from, const QString& to, const Progress& progress) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return EIO;
    const qint64 total = source.size();
    int reported = -1;
    const auto report = [&](qint64 copied) {
        const int percent = total > 0 ? int(copied * 100 / total) : 100;
        if (progress && percent != reported)
            progress(percent);
        reported = percent;
    };
    const QFileInfo target(to);
    QString temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary =
            target.dir().filePath(QStringLiteral(".%1.part%2").arg(target.fileName()).arg(attempt));
        fd = open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  0644);
        if (fd < 0 && errno != EEXIST)
            return errno;
        if (fd < 0)
            continue;
        // Held until the copy ends: a later start tells a copy killed midway
        // from one that runs by this lock. Another start may have taken the
        // file for a leftover before the lock was held: then it is gone.
        struct stat status {};
        if (flock(fd, LOCK_EX) != 0 || fstat(fd, &status) != 0 || status.st_nlink == 0) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return EEXIST;

    int error = 0;
    QByteArray chunk;
    qint64 copied = 0;
    qint64 previousOffset = -1;
    report(0);
    while (error == 0 && !(chunk = source.read(kCopyChunk)).isEmpty()) {
        for (qsizetype done = 0; done < chunk.size();) {
            const ssize_t n =
                write(fd, chunk.constData() + done, static_cast<size_t>(chunk.size() - done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            done += n;
        }
        if (error == 0) {
            FlushBehind(fd, copied, chunk.size(), previousOffset);
            previousOffset = copied;
            copied += chunk.size();
            report(copied);
        }
    }
    if (error == 0 && source.error() != QFileDevice::NoError)
        error = EIO;
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    // Renamed while still locked, so the copy is never taken for a leftover.
    const QByteArray temporaryName = QFile::encodeName(temporary);
    if (error == 0)
        error = RenameNoReplace(temporaryName, QFile::encodeName(to));
    if (error != 0)
        unlink(temporaryName.constData());
    close(fd);
    if (error != 0)
        return error;
    QFile::remove(from);
    return 0;
}

CaptureError SaveErrorFor(int error) {
    switch (error) {
    case 0:
        return CaptureError::None;
    case EEXIST:
        return CaptureError::FileExists;
    case ENOSPC:
    case EDQUOT:
    case EIO:
        return CaptureError::WriteFailed;
    default:
        return CaptureError::CannotSave;
    }
}

// The rename itself refuses an existing target (EEXIST) and a missing folder
// (ENOENT), so nothing is checked beforehand that could change meanwhile.
int RenameWithoutReplacing(const QString& from, const QString& to) {
    return RenameNoReplace(QFile::encodeName(from), QFile::encodeName(to));
}

int RemoveAbandonedCopies(const QString& folder) {
    static const QRegularExpression kCopy(QStringLiteral("^\\..+\\.wav\\.part\\d+$"));
    int removed = 0;
    const QStringList names =
        QDir(folder).entryList({QStringLiteral(".*.wav.part*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (!kCopy.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A copy under way holds the lock; one killed midway held it no more.
        // The name must still be the file locked, not a new copy under it.
        struct stat locked {};
        struct stat named {};
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &locked) == 0 &&
            lstat(path.constData(), &named) == 0 && locked.st_ino == named.st_ino &&
            locked.st_dev == named.st_dev && unlink(path.constData()) == 0)
            ++removed;
        close(fd);
    }
    return removed;
}
