#include "scratchwavfile.h"

#include "scratchfolder.h"
#include "scratchwavheader.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Half a second of sound between header updates keeps a crashed recording
// playable to within half a second while costing two small writes a second.
constexpr int kHeaderUpdatesPerSecond = 2;

constexpr int kHeaderSize = kScratchHeaderSize;

// False with errno set when not every byte could be written.
bool WriteAll(int fd, const char* data, qint64 bytes) {
    while (bytes > 0) {
        const ssize_t n = write(fd, data, static_cast<size_t>(bytes));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        bytes -= n;
    }
    return true;
}

} // namespace

ScratchWavFile::ScratchWavFile(QString path, const AudioFormat& format, int fd, qint64 riffLimit)
    : path_(std::move(path)), format_(format), fd_(fd), riffLimit_(riffLimit) {
}

ScratchWavFile::~ScratchWavFile() {
    if (fd_ >= 0)
        close(fd_);
    if (lockFd_ >= 0)
        close(lockFd_);
}

std::unique_ptr<ScratchWavFile> ScratchWavFile::Create(const QString& folder,
                                                       const AudioFormat& format, qint64 riffLimit,
                                                       int* error) {
    const auto fail = [error](int cause) -> std::unique_ptr<ScratchWavFile> {
        if (error)
            *error = cause;
        return nullptr;
    };
    if (const int cause = MakeScratchFolder(folder))
        return fail(cause);
    // Locked before the header makes it look like a recording.
    QString path;
    const int fd = CreateScratchFile(folder, QStringLiteral("wav"), &path);
    if (fd < 0)
        return fail(errno);
    std::unique_ptr<ScratchWavFile> file(new ScratchWavFile(path, format, fd, riffLimit));
    if (!file->WriteHeader(false) || lseek(fd, kHeaderSize, SEEK_SET) != kHeaderSize) {
        const int cause = errno;
        file->Discard();
        return fail(cause);
    }
    if (error)
        *error = 0;
    return file;
}

bool ScratchWavFile::WriteHeader(bool final) {
    // WAV needs an even data chunk; the pad byte is added when the file is finished.
    const qint64 pad = final ? bytes_ % 2 : 0;
    const ScratchHeader header =
        MakeScratchHeader(format_, static_cast<quint64>(bytes_), final, riffLimit_);

    // False with errno set; a write that stops short without an error ran out of room.
    const auto put = [this](const char* data, qint64 size, qint64 at) {
        const ssize_t n = pwrite(fd_, data, static_cast<size_t>(size), at);
        if (n >= 0 && n < size)
            errno = ENOSPC;
        return n == size;
    };
    if (pad && !put("", 1, kHeaderSize + bytes_))
        return false;
    return put(header.data(), kHeaderSize, 0);
}

bool ScratchWavFile::Append(const void* data, qint64 bytes) {
    if (fd_ < 0 || writeFailed())
        return false;
    if (!WriteAll(fd_, static_cast<const char*>(data), bytes)) {
        writeError_ = errno;
        // Keep the file whole up to the last complete write: drop a torn tail.
        if (ftruncate(fd_, kHeaderSize + bytes_) == 0)
            UpdateHeader();
        return false;
    }
    // The first sound is stated at once: a kill in the first half second
    // must not leave a header that claims nothing was recorded.
    const bool first = bytes_ == 0;
    bytes_ += bytes;
    bytesSinceHeader_ += bytes;
    if (first || bytesSinceHeader_ >= format_.bytesPerSecond() / kHeaderUpdatesPerSecond)
        UpdateHeader();
    return true;
}

void ScratchWavFile::UpdateHeader() {
    if (fd_ >= 0) {
        WriteHeader(false);
        bytesSinceHeader_ = 0;
    }
}

bool ScratchWavFile::Finish(bool keepLocked) {
    if (fd_ < 0)
        return true;
    bool ok = WriteHeader(true);
    if (!ok && !writeFailed())
        writeError_ = errno;
    if (const int error = CloseScratchFile(&fd_, &lockFd_, keepLocked)) {
        if (ok)
            writeError_ = error;
        ok = false;
    }
    return ok;
}

void ScratchWavFile::Discard() {
    // Deleted while still locked, so no other copy of the program takes it up
    // in between.
    QFile::remove(path_);
    for (int* fd : {&fd_, &lockFd_}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}
