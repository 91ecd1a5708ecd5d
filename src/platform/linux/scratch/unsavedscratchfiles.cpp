#include "unsavedscratchfiles.h"

#include "core/formats/fileformats.h"
#include "core/recording/audioformat.h"
#include "encodedscratchrepair.h"
#include "savefile.h"
#include "scratchwavheader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kHeaderSize = kScratchHeaderSize;

// Makes the header of a locked file state the sound the file holds: whole
// frames only, so a frame torn by the crash is cut off. The modification time
// is kept, since it tells when the recording last heard sound. The sound, or
// nothing for a file that is not the recorder's or cannot be written.
std::optional<ScratchSound> Repair(int fd, const struct stat& status, qint64 riffLimit) {
    ScratchHeader header;
    if (status.st_size < kHeaderSize || pread(fd, header.data(), kHeaderSize, 0) != kHeaderSize)
        return std::nullopt;
    std::optional<ScratchSound> sound = ReadScratchHeader(header);
    if (!sound)
        return std::nullopt;
    const quint64 held = quint64(status.st_size) - kHeaderSize;
    // A finished file of odd sound ends in a pad byte that is not sound.
    if (!(sound->bytes % 2 == 1 && held == sound->bytes + 1))
        sound->bytes = held;
    sound->bytes -= sound->bytes % sound->format.bytesPerFrame();
    const ScratchHeader repaired = MakeScratchHeader(sound->format, sound->bytes, true, riffLimit);
    const off_t size = off_t(kHeaderSize + sound->bytes + sound->bytes % 2);
    // The header first: should the size change fail, the sound is still whole.
    bool written = false;
    if (repaired != header) {
        if (pwrite(fd, repaired.data(), kHeaderSize, 0) != kHeaderSize)
            return std::nullopt;
        written = true;
    }
    if (size < status.st_size) {
        if (ftruncate(fd, size) != 0)
            return std::nullopt;
        written = true;
    } else if (size > status.st_size) {
        if (pwrite(fd, "", 1, size - 1) != 1)
            return std::nullopt;
        written = true;
    }
    if (written) {
        const timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
        futimens(fd, times);
    }
    return sound;
}

// A regular file opened and locked for as long as this lives. No link is
// followed and no pipe waited on; a file that is no longer at its path (moved
// by another copy of the program) counts as gone.
class LockedFile {
  public:
    explicit LockedFile(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        fd_ = open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat now {};
        if (fd_ < 0 || fstat(fd_, &status_) != 0)
            error_ = errno;
        else if (!S_ISREG(status_.st_mode))
            error_ = EINVAL;
        else if (flock(fd_, LOCK_EX | LOCK_NB) != 0)
            error_ = errno;
        else if (lstat(name.constData(), &now) != 0 || now.st_dev != status_.st_dev ||
                 now.st_ino != status_.st_ino)
            error_ = ENOENT;
    }
    ~LockedFile() {
        if (fd_ >= 0)
            close(fd_);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // 0 once locked; EWOULDBLOCK while a recorder holds the file.
    int error() const { return error_; }
    int fd() const { return fd_; }
    const struct stat& status() const { return status_; }

  private:
    int fd_ = -1;
    int error_ = 0;
    struct stat status_ {};
};

// The milliseconds of sound in a recording laid out as `container`, its
// header made true and, for the encoded formats, its torn end cut and its
// stream ended. The modification time stays what it was.
std::optional<qint64> RepairedLength(const LockedFile& file, Container container,
                                     qint64 riffLimit) {
    if (container == Container::Wav) {
        const std::optional<ScratchSound> sound = Repair(file.fd(), file.status(), riffLimit);
        if (!sound)
            return std::nullopt;
        return qint64(sound->bytes / sound->format.bytesPerFrame() * 1000 /
                      sound->format.samplesPerSecond);
    }
    const std::optional<qint64> milliseconds =
        RepairEncodedFile(file.fd(), container, RepairMode::EndTheStream);
    struct stat now {};
    if (fstat(file.fd(), &now) == 0 && (now.st_mtim.tv_sec != file.status().st_mtim.tv_sec ||
                                        now.st_mtim.tv_nsec != file.status().st_mtim.tv_nsec)) {
        const timespec times[2] = {{0, UTIME_OMIT}, file.status().st_mtim};
        futimens(file.fd(), times);
    }
    return milliseconds;
}

QDateTime ModificationTime(const struct stat& status) {
    return QDateTime::fromMSecsSinceEpoch(qint64(status.st_mtim.tv_sec) * 1000 +
                                          status.st_mtim.tv_nsec / 1000000);
}

// The recorder names its files after the moment it began: unsaved-DATE-TIME-PID-N.EXT.
QDateTime StartFromName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^unsaved-(\\d{8}-\\d{6})-\\d+-\\d+\\.[a-z0-9]+$"));
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch()
               ? QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd-HHmmss"))
               : QDateTime();
}

void SetReason(QString* reason, const QString& text) {
    if (reason)
        *reason = text;
}

// Only the folder's own files are ever moved or deleted.
bool InFolder(const QString& folder, const QString& path, QString* reason) {
    const bool inside = QFileInfo(path).absolutePath() == QFileInfo(folder).absoluteFilePath();
    if (!inside)
        SetReason(reason, qt_error_string(EINVAL));
    return inside;
}

// The lock of a recording to save or delete, with the reason when it cannot be had.
bool Taken(const LockedFile& file, QString* reason) {
    if (file.error() == EWOULDBLOCK)
        SetReason(reason, QStringLiteral("A running copy of the program is recording it."));
    else if (file.error() != 0)
        SetReason(reason, qt_error_string(file.error()));
    return file.error() == 0;
}

} // namespace

UnsavedScratchFiles::UnsavedScratchFiles(QString folder, qint64 riffLimit)
    : folder_(std::move(folder)), riffLimit_(riffLimit) {
}

QList<UnsavedRecordings::Recording> UnsavedScratchFiles::Find() {
    QList<Recording> found;
    const QDir folder(folder_);
    QStringList patterns;
    for (const KnownEnding& known : KnownEndings())
        patterns.append(QStringLiteral("*.") + known.ending);
    // Every kind of entry: what is not a regular file is told apart on the open file.
    const QStringList names = folder.entryList(
        patterns, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::CaseSensitive);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        const LockedFile file(path);
        if (file.error() != 0)
            continue;
        const std::optional<qint64> milliseconds =
            RepairedLength(file, KnownEndingOf(QFileInfo(name).suffix())->container, riffLimit_);
        if (!milliseconds)
            continue;
        Recording recording;
        recording.path = path;
        recording.lastWritten = ModificationTime(file.status());
        recording.started = StartFromName(name);
        if (!recording.started.isValid())
            recording.started = QFileInfo(path).birthTime();
        if (!recording.started.isValid())
            recording.started = recording.lastWritten;
        recording.milliseconds = *milliseconds;
        found.append(recording);
    }
    std::sort(found.begin(), found.end(), [](const Recording& a, const Recording& b) {
        return a.started != b.started ? a.started < b.started : a.path < b.path;
    });
    return found;
}

UnsavedScratchFiles::~UnsavedScratchFiles() {
    for (std::thread& copier : copiers_)
        copier.join();
}

void UnsavedScratchFiles::Save(const Recording& recording, const QString& target, QObject* context,
                               SaveDone done) {
    QString reason;
    if (!InFolder(folder_, recording.path, &reason))
        return done(false, reason);
    auto file = std::make_shared<const LockedFile>(recording.path);
    if (!Taken(*file, &reason))
        return done(false, reason);
    const int error = RenameWithoutReplacing(recording.path, target);
    if (error != EXDEV)
        return done(error == 0, error == 0 ? QString() : qt_error_string(error));
    // Across file systems: copied on a worker, the recording locked until
    // the copy is done. The answer goes back through the application object,
    // where `context` is looked at on its own thread only.
    copiers_.emplace_back([file, from = recording.path, target,
                           context = QPointer<QObject>(context), done = std::move(done)] {
        const int copyError = CopyThenRename(from, target);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [context, done, copyError] {
                if (context)
                    done(copyError == 0, copyError == 0 ? QString() : qt_error_string(copyError));
            },
            Qt::QueuedConnection);
    });
}

bool UnsavedScratchFiles::Delete(const Recording& recording, QString* reason) {
    if (!InFolder(folder_, recording.path, reason))
        return false;
    const LockedFile file(recording.path);
    if (!Taken(file, reason))
        return false;
    if (unlink(QFile::encodeName(recording.path).constData()) != 0) {
        SetReason(reason, qt_error_string(errno));
        return false;
    }
    return true;
}

void UnsavedScratchFiles::RemoveLeftovers(const QString& folder) {
    if (const int removed = RemoveAbandonedCopies(folder))
        qWarning("Removed %d unfinished copies of recordings from \"%s\".", removed,
                 qPrintable(QDir::toNativeSeparators(folder)));
}
