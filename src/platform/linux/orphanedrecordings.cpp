#include "orphanedrecordings.h"

#include "audioformat.h"
#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The header of the recorder's scratch files (ScratchWavFile): RIFF or RF64
// (12 bytes), a JUNK chunk that turns into ds64 past 4 GiB (8 + 28), fmt
// (8 + 16) and the head of the data chunk (8). Both files must stay in step.
constexpr int kHeaderSize = 80;
constexpr int kDs64Size = 28;
constexpr quint32 kSizeInDs64 = 0xFFFFFFFF;
constexpr quint16 kFormatPcm = 1;
// Far above any rate a recorder uses, low enough that no byte count overflows.
constexpr quint32 kHighestRate = 1000000;

using HeaderBytes = std::array<char, kHeaderSize>;

struct Sound {
    AudioFormat format;
    quint64 bytes = 0;
};

// The format and the stated sound of a file that starts as the recorder's
// files do; nothing for any other file.
std::optional<Sound> ReadHeader(const HeaderBytes& header) {
    const char* h = header.data();
    const auto is = [h](int at, const char* tag) { return std::memcmp(h + at, tag, 4) == 0; };
    const auto u16 = [h](int at) { return qFromLittleEndian<quint16>(h + at); };
    const auto u32 = [h](int at) { return qFromLittleEndian<quint32>(h + at); };
    const bool rf64 = is(0, "RF64");
    if (!(rf64 || is(0, "RIFF")) || !is(8, "WAVE") || !is(12, rf64 ? "ds64" : "JUNK") ||
        u32(16) != kDs64Size || !is(48, "fmt ") || u32(52) != 16 || u16(56) != kFormatPcm ||
        !is(72, "data"))
        return std::nullopt;
    const quint16 channels = u16(58);
    const quint32 rate = u32(60);
    const quint16 bits = u16(70);
    const quint16 frameBytes = u16(68);
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate == 0 ||
        rate > kHighestRate || frameBytes != channels * bits / 8 || u32(64) != rate * frameBytes)
        return std::nullopt;
    return Sound{AudioFormat{int(rate), channels, bits},
                 rf64 ? qFromLittleEndian<quint64>(h + 28) : u32(76)};
}

// The header ScratchWavFile writes when it finishes a file of that sound.
HeaderBytes FinishedHeader(const Sound& sound, qint64 riffLimit) {
    const quint64 pad = sound.bytes % 2;
    const quint64 riffSize = kHeaderSize - 8 + sound.bytes + pad;
    const bool rf64 = riffSize + 8 > quint64(riffLimit);
    HeaderBytes header{};
    char* at = header.data();
    const auto tag = [&at](const char* name) {
        std::memcpy(at, name, 4);
        at += 4;
    };
    const auto put = [&at](auto value) {
        qToLittleEndian(value, at);
        at += sizeof value;
    };
    if (rf64) {
        tag("RF64");
        put(kSizeInDs64);
        tag("WAVE");
        tag("ds64");
        put(quint32(kDs64Size));
        put(riffSize);
        put(sound.bytes);
        put(quint64(sound.bytes / sound.format.bytesPerFrame()));
        put(quint32(0)); // no table of other chunk sizes
    } else {
        tag("RIFF");
        put(quint32(riffSize));
        tag("WAVE");
        tag("JUNK");
        put(quint32(kDs64Size));
        at += kDs64Size;
    }
    tag("fmt ");
    put(quint32(16));
    put(kFormatPcm);
    put(quint16(sound.format.channels));
    put(quint32(sound.format.samplesPerSecond));
    put(quint32(sound.format.bytesPerSecond()));
    put(quint16(sound.format.bytesPerFrame()));
    put(quint16(sound.format.bitsPerSample));
    tag("data");
    put(rf64 ? kSizeInDs64 : quint32(sound.bytes));
    return header;
}

// Makes the header of a locked file state the sound the file holds: whole
// frames only, so a frame torn by the crash is cut off. The modification time
// is kept, since it tells when the recording last heard sound. The sound, or
// nothing for a file that is not the recorder's or cannot be written.
std::optional<Sound> Repair(int fd, const struct stat& status, qint64 riffLimit) {
    HeaderBytes header;
    if (status.st_size < kHeaderSize || pread(fd, header.data(), kHeaderSize, 0) != kHeaderSize)
        return std::nullopt;
    std::optional<Sound> sound = ReadHeader(header);
    if (!sound)
        return std::nullopt;
    const quint64 held = quint64(status.st_size) - kHeaderSize;
    // A finished file of odd sound ends in a pad byte that is not sound.
    if (!(sound->bytes % 2 == 1 && held == sound->bytes + 1))
        sound->bytes = held;
    sound->bytes -= sound->bytes % sound->format.bytesPerFrame();
    const HeaderBytes repaired = FinishedHeader(*sound, riffLimit);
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

QDateTime ModificationTime(const struct stat& status) {
    return QDateTime::fromMSecsSinceEpoch(qint64(status.st_mtim.tv_sec) * 1000 +
                                          status.st_mtim.tv_nsec / 1000000);
}

// The recorder names its files after the moment it began: unsaved-DATE-TIME-PID-N.wav.
QDateTime StartFromName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^unsaved-(\\d{8}-\\d{6})-\\d+-\\d+\\.wav$"));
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

// MoveWithoutOverwrite answers in the capture device's terms; the system's
// words come from asking about the target folder again.
QString MoveFailure(DeviceError error, const QString& target, qint64 bytes) {
    if (error == DeviceError::FileExists)
        return qt_error_string(EEXIST);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    if (access(folder.constData(), W_OK | X_OK) != 0)
        return qt_error_string(errno);
    struct statvfs space {};
    if (error == DeviceError::WriteFailed && statvfs(folder.constData(), &space) == 0 &&
        qint64(space.f_bavail * space.f_frsize) < bytes)
        return qt_error_string(ENOSPC);
    return DeviceErrorText(error);
}

} // namespace

OrphanedRecordings::OrphanedRecordings(QString folder, qint64 riffLimit)
    : folder_(std::move(folder)), riffLimit_(riffLimit) {
}

QList<UnsavedRecordings::Recording> OrphanedRecordings::Find() {
    QList<Recording> found;
    const QDir folder(folder_);
    // Every kind of entry: what is not a regular file is told apart on the open file.
    const QStringList names =
        folder.entryList({QStringLiteral("*.wav")}, QDir::AllEntries | QDir::System |
                                                        QDir::NoDotAndDotDot | QDir::CaseSensitive);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        const LockedFile file(path);
        if (file.error() != 0)
            continue;
        const std::optional<Sound> sound = Repair(file.fd(), file.status(), riffLimit_);
        if (!sound)
            continue;
        Recording recording;
        recording.path = path;
        recording.lastWritten = ModificationTime(file.status());
        recording.started = StartFromName(name);
        if (!recording.started.isValid())
            recording.started = QFileInfo(path).birthTime();
        if (!recording.started.isValid())
            recording.started = recording.lastWritten;
        recording.milliseconds = qint64(sound->bytes / sound->format.bytesPerFrame() * 1000 /
                                        sound->format.samplesPerSecond);
        found.append(recording);
    }
    std::sort(found.begin(), found.end(), [](const Recording& a, const Recording& b) {
        return a.started != b.started ? a.started < b.started : a.path < b.path;
    });
    return found;
}

bool OrphanedRecordings::Save(const Recording& recording, const QString& target, QString* reason) {
    if (!InFolder(folder_, recording.path, reason))
        return false;
    const LockedFile file(recording.path);
    if (!Taken(file, reason))
        return false;
    const DeviceError error = MoveWithoutOverwrite(recording.path, target);
    if (error != DeviceError::None) {
        SetReason(reason, MoveFailure(error, target, file.status().st_size));
        return false;
    }
    return true;
}

bool OrphanedRecordings::Delete(const Recording& recording, QString* reason) {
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
