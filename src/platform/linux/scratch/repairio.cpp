/*
 * Wraps fstat, pread, pwrite and ftruncate for the repairs, which read and change files only by
 * offset. Reads and writes loop over short transfers and retry on EINTR.
 */
#include "repairio.h"

#include "core/station/framelength.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

qint64 FileSize(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 ? qint64(status.st_size) : -1;
}

QByteArray ReadAt(int fd, qint64 offset, qint64 size) {
    QByteArray data(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, data.data() + done, size_t(size - done), off_t(offset + done));
        // An interrupted call moved nothing, so the same range is asked for again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        // End of file: the bytes read so far are kept, and the array is trimmed to them.
        if (n == 0)
            break;
        done += n;
    }
    data.truncate(done);
    return data;
}

bool WriteAt(int fd, qint64 offset, const QByteArray& data) {
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n =
            pwrite(fd, data.constData() + done, size_t(data.size() - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would never finish the loop, so it counts as a failure.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool CutAt(int fd, qint64 size) {
    return FileSize(fd) == size || ftruncate(fd, off_t(size)) == 0;
}

qint64 AfterId3Tag(int fd) {
    constexpr int kHeaderSize = 10;
    const QByteArray head = ReadAt(fd, 0, kHeaderSize);
    // A negative length is clamped to 0, so the frames are sought from the file's start.
    return std::max<qint64>(
        0, Id3v2TagLength(reinterpret_cast<const uchar*>(head.constData()), head.size()));
}
