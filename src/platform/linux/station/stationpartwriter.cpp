/*
 * Writes one part of a station recording at a time into a scratch file. Begin sets up the part,
 * and OpenFile creates the file with its first frame, queueing a fixed-room ID3v2 tag ahead of the
 * audio. Write gathers bytes in buffer_, and Flush hands them to the descriptor once kFlushBytes
 * wait or the timer fires. Name rewrites the tag in place after a flush. End flushes, closes and
 * posts PartEnded, while Keep, CloseForMove and Close serve stop, save and discard.
 */
#include "stationpartwriter.h"

#include "core/recording/recordingtags.h"
#include "core/station/partname.h"
#include "platform/linux/scratch/id3v2tag.h"
#include "platform/linux/scratch/scratchfolder.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace {

// Room for a tag that a name learnt later fits into, written over in place.
constexpr qsizetype kTagRoom = 1024;
// Written once this much waits, or by the timer, whichever comes first.
constexpr qsizetype kFlushBytes = 64 * 1024;
// A kill loses at most what waited this long.
constexpr int kFlushIntervalMs = 500;

} // namespace

StationPartWriter::StationPartWriter(QString scratchFolder, Reporting reporting)
    : scratchFolder_(std::move(scratchFolder)), reporting_(std::move(reporting)) {
    flush_.setInterval(kFlushIntervalMs);
    flush_.callOnTimeout([this] { Flush(); });
    // One full flush threshold plus a tag fits without the buffer reallocating.
    buffer_.reserve(kFlushBytes + kTagRoom);
}

StationPartWriter::~StationPartWriter() = default;

void StationPartWriter::StartFlushing() {
    flush_.start();
}

void StationPartWriter::StopFlushing() {
    flush_.stop();
}

// The ID3v2 tag at the head of an MP3 or AAC part: its artist and title, the
// station and the day it began.
QByteArray StationPartWriter::PartTag(qsizetype size) const {
    const StreamTitle title = SplitStreamTitle(part_->title);
    RecordingTags tags;
    tags.title = title.title;
    tags.artist = title.artist;
    tags.station = reporting_.stationName();
    tags.date = part_->started.date().toString(Qt::ISODate);
    return Id3v2Tag(tags, size);
}

void StationPartWriter::Begin(const QString& title, bool missesStart, const QString& ending) {
    Part part;
    part.title = title;
    part.missesStart = missesStart;
    part.ending = ending;
    // A fresh Part has no path, fd -1 and tagSize 0, so the next OpenFile creates a new file.
    part_ = part;
}

// The file of a part is made with its first frame, in the scratch folder,
// locked while it is written.
bool StationPartWriter::OpenFile(bool tagged) {
    // OpenFile may be called for every frame; only the first call for a part creates the file.
    if (!part_->path.isEmpty())
        return true;
    part_->fd = CreateScratchFile(scratchFolder_, part_->ending, &part_->path);
    if (part_->fd < 0) {
        // errno is saved first, since clearing the path and reporting may change it.
        const int error = errno;
        part_->path.clear();
        reporting_.failed(error);
        return false;
    }
    part_->started = QDateTime::currentDateTime();
    if (tagged) {
        const QByteArray tag = PartTag(kTagRoom);
        part_->tagSize = tag.size();
        // The tag goes into the buffer before any frame, so it lands at offset 0; tagSize keeps
        // its real length for the in-place rewrite.
        buffer_.append(tag);
    }
    return true;
}

void StationPartWriter::Write(const char* data, qint64 size) {
    buffer_.append(data, size);
    if (buffer_.size() >= kFlushBytes)
        Flush();
}

bool StationPartWriter::Flush() {
    // No part, no file yet or nothing waiting all count as success.
    if (!part_ || part_->fd < 0 || buffer_.isEmpty())
        return true;
    const char* data = buffer_.constData();
    qint64 left = buffer_.size();
    while (left > 0) {
        const ssize_t written = write(part_->fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is reported as ENOSPC; the waiting bytes are dropped either way.
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            buffer_.clear();
            reporting_.failed(error);
            return false;
        }
        // On a partial write the rest is retried: 65536 waiting with 40000 written leaves 25536.
        data += written;
        left -= written;
    }
    buffer_.clear();
    return true;
}

void StationPartWriter::Name(const QString& title) {
    if (!part_)
        return;
    part_->title = title;
    // Flushing first puts the old tag on disk, so the pwrite at offset 0 is not followed by a
    // stale copy from the buffer.
    if (part_->tagSize > 0 && Flush()) {
        const QByteArray tag = PartTag(part_->tagSize);
        // The new tag is written only when it has exactly the old size, so no audio after it is
        // overwritten; otherwise the old tag stays.
        if (tag.size() == part_->tagSize &&
            pwrite(part_->fd, tag.constData(), size_t(tag.size()), 0) != tag.size())
            reporting_.failed(errno);
    }
    // The recorder is told again, with the new name, only if it has already heard of the part.
    if (part_ && part_->announced)
        Announce();
}

void StationPartWriter::Announce() {
    part_->announced = true;
    CaptureEvent event = reporting_.eventNow(CaptureEvent::Kind::PartStarted);
    event.started = part_->started;
    event.name = PartFileName(part_->title, true);
    event.ending = part_->ending;
    reporting_.post(event);
}

// A crash before the recorder saves it leaves it to the next start.
void StationPartWriter::End(bool missesEnd) {
    // A part that never got a frame has no file and ends without any event.
    if (!part_ || part_->path.isEmpty()) {
        part_.reset();
        return;
    }
    // If the flush fails, the part stays and nothing is posted.
    if (!Flush())
        return;
    if (!part_->announced)
        Announce();
    CaptureEvent event = reporting_.eventNow(CaptureEvent::Kind::PartEnded);
    event.path = part_->path;
    event.started = part_->started;
    event.ended = QDateTime::currentDateTime();
    event.name = PartFileName(part_->title, part_->missesStart || missesEnd);
    event.ending = part_->ending;
    // The event is built before the close because part_ is reset afterwards; if the close fails,
    // the part stays and no event is posted.
    if (const int error = CloseScratchFile(&part_->fd, &part_->lockFd, false)) {
        reporting_.failed(error);
        return;
    }
    // part_ is emptied before the post, so the writer holds no part while PartEnded is handled.
    part_.reset();
    reporting_.post(event);
}

bool StationPartWriter::Keep() {
    if (part_ && !part_->path.isEmpty()) {
        // Flush's result is not checked here; the part is kept regardless.
        Flush();
        return true;
    }
    part_.reset();
    return false;
}

int StationPartWriter::CloseForMove() {
    // part_ is not checked, so a part must be kept (Keep returned true) before this call.
    if (part_->fd < 0)
        return 0;
    return CloseScratchFile(&part_->fd, &part_->lockFd, true);
}

void StationPartWriter::Close(bool remove) {
    if (part_) {
        if (part_->fd >= 0)
            close(part_->fd);
        if (remove && !part_->path.isEmpty())
            unlink(QFile::encodeName(part_->path).constData());
        // The lock descriptor is closed last, after any unlink.
        if (part_->lockFd >= 0)
            close(part_->lockFd);
    }
    part_.reset();
    buffer_.clear();
}
