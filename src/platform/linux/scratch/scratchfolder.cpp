#include "scratchfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Blocks only while another copy of the program looks at the new, still
// empty file. Where the file system has no flock the file stays unlocked;
// another copy cannot lock it either, so it never takes it up.
void Lock(int fd) {
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

qint64 FreeBytes(const QString& folder) {
    struct statvfs space {};
    if (statvfs(QFile::encodeName(folder).constData(), &space) != 0)
        return -1;
    return qint64(space.f_bavail) * qint64(space.f_frsize);
}

} // namespace

QString DefaultScratchFolder() {
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::tempPath();
    return QDir(data).filePath(QStringLiteral("tandix-audio-recorder/unsaved"));
}

qint64 FreeScratchSpace(const QString& scratchFolder) {
    // A folder not made yet will be made on the file system of its nearest
    // existing parent.
    QString folder = QDir::cleanPath(QDir(scratchFolder).absolutePath());
    while (!QFileInfo::exists(folder) && folder != QDir::rootPath())
        folder = QFileInfo(folder).path();
    return FreeBytes(folder);
}

int MakeScratchFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(QDir::cleanPath(QDir(folder).absolutePath()));
    for (qsizetype end = path.indexOf('/', 1);; end = path.indexOf('/', end + 1)) {
        const QByteArray part = end < 0 ? path : path.left(end);
        if (mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return errno;
        if (end < 0)
            break;
    }
    struct stat status {};
    if (stat(path.constData(), &status) != 0)
        return errno;
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

int CloseScratchFile(int* fd, int* lockFd, bool keepLocked) {
    if (keepLocked && *lockFd < 0)
        *lockFd = fcntl(*fd, F_DUPFD_CLOEXEC, 0);
    const int error = close(*fd) == 0 ? 0 : errno;
    *fd = -1;
    return error;
}

// Opened exclusively, so two recorders never share one.
int CreateScratchFile(const QString& folder, const QString& extension, QString* path) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        *path = QDir(folder).filePath(QStringLiteral("unsaved-%1-%2-%3.%4")
                                          .arg(stamp)
                                          .arg(getpid())
                                          .arg(attempt)
                                          .arg(extension));
        const int fd =
            open(QFile::encodeName(*path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            Lock(fd);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}
