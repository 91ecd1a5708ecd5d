#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 kCopyChunk = 1 << 20;

DeviceError ErrorFor(int error) {
    switch (error) {
    case EEXIST:
        return DeviceError::FileExists;
    case ENOSPC:
    case EDQUOT:
    case EIO:
        return DeviceError::WriteFailed;
    default:
        return DeviceError::CannotSave;
    }
}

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

// Copies into a new file beside the target, flushes it to disk and renames.
int CopyThenRename(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return EIO;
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
    }
    if (fd < 0)
        return EEXIST;

    int error = 0;
    QByteArray chunk;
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
    }
    if (error == 0 && source.error() != QFileDevice::NoError)
        error = EIO;
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    const QByteArray temporaryName = QFile::encodeName(temporary);
    if (error == 0)
        error = RenameNoReplace(temporaryName, QFile::encodeName(to));
    if (error != 0) {
        unlink(temporaryName.constData());
        return error;
    }
    QFile::remove(from);
    return 0;
}

} // namespace

// The rename itself refuses an existing target (EEXIST) and a missing folder
// (ENOENT), so nothing is checked beforehand that could change meanwhile.
DeviceError MoveWithoutOverwrite(const QString& from, const QString& to) {
    const QByteArray fromName = QFile::encodeName(from);
    const QByteArray toName = QFile::encodeName(to);
    int error = RenameNoReplace(fromName, toName);
    if (error == EXDEV)
        error = CopyThenRename(from, to);
    return error == 0 ? DeviceError::None : ErrorFor(error);
}
