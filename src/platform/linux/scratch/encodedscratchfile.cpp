#include "encodedscratchfile.h"

#include "encodedscratchrepair.h"
#include "id3v2tag.h"
#include "platform/linux/formats/sndfileencoders.h"
#include "repairio.h"
#include "scratchfolder.h"

#include <QFile>
#include <QtEndian>

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// What libsndfile's virtual I/O works on: the file from `start` on.
struct EncodedOutput {
    int fd = -1;
    qint64 start = 0; // MP3: after the ID3v2 tag
    qint64 position = 0;
    // Written on the thread that writes the sound, read by the one that splits recordings.
    std::atomic<qint64> size = 0;
    int error = 0;       // of the first write that failed; none is tried after it
    bool closed = false; // discarded: nothing more is written
};

namespace {

// PCM frames converted per call into libsndfile: more than the capture's
// 25 ms pieces at any rate, so a piece takes one call.
constexpr int kPieceFrames = 8192;

EncodedOutput& Out(void* output) {
    return *static_cast<EncodedOutput*>(output);
}

sf_count_t Length(void* output) {
    return Out(output).size;
}

sf_count_t Seek(sf_count_t offset, int whence, void* output) {
    EncodedOutput& out = Out(output);
    const qint64 from = whence == SEEK_CUR   ? out.position
                        : whence == SEEK_END ? out.size.load()
                                             : 0;
    if (from + offset < 0)
        return -1;
    out.position = from + offset;
    return out.position;
}

sf_count_t Read(void* buffer, sf_count_t count, void* output) {
    EncodedOutput& out = Out(output);
    const QByteArray data = ReadAt(out.fd, out.start + out.position, count);
    std::copy(data.begin(), data.end(), static_cast<char*>(buffer));
    out.position += data.size();
    return data.size();
}

sf_count_t Write(const void* buffer, sf_count_t count, void* output) {
    EncodedOutput& out = Out(output);
    if (out.error || out.closed)
        return 0;
    const auto* data = static_cast<const char*>(buffer);
    sf_count_t done = 0;
    while (done < count) {
        const ssize_t n = pwrite(out.fd, data + done, size_t(count - done),
                                 off_t(out.start + out.position + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that stops short without an error ran out of room.
            out.error = n == 0 ? ENOSPC : errno;
            break;
        }
        done += n;
    }
    out.position += done;
    if (out.position > out.size)
        out.size = out.position;
    return done;
}

sf_count_t Tell(void* output) {
    return Out(output).position;
}

} // namespace

EncodedScratchFile::EncodedScratchFile(QString path, const AudioFormat& format,
                                       const Encoding& encoding, int fd)
    : path_(std::move(path)), format_(format), encoding_(encoding), fd_(fd),
      output_(std::make_unique<EncodedOutput>()),
      samples_(size_t(kPieceFrames) * size_t(format.channels)) {
    output_->fd = fd;
}

EncodedScratchFile::~EncodedScratchFile() {
    Finish();
    if (lockFd_ >= 0)
        close(lockFd_);
}

std::unique_ptr<EncodedScratchFile>
EncodedScratchFile::Create(const QString& folder, const AudioFormat& pcm, const Encoding& encoding,
                           const RecordingTags& tags, int* error) {
    const auto fail = [error](int cause) -> std::unique_ptr<EncodedScratchFile> {
        if (error)
            *error = cause;
        return nullptr;
    };
    const SndfileEncoder* encoder = EncoderOf(encoding.format);
    if (!pcm.valid() || !encoder || !RateAllowed(*encoder, pcm.samplesPerSecond))
        return fail(EINVAL);
    if (const int cause = MakeScratchFolder(folder))
        return fail(cause);
    QString path;
    const int fd = CreateScratchFile(folder, FileExtension(encoding.format), &path);
    if (fd < 0)
        return fail(errno);
    std::unique_ptr<EncodedScratchFile> file(new EncodedScratchFile(path, pcm, encoding, fd));
    if (!file->Open(tags)) {
        const int cause = file->output_->error ? file->output_->error : EINVAL;
        file->Discard();
        return fail(cause);
    }
    if (error)
        *error = 0;
    return file;
}

bool EncodedScratchFile::Open(const RecordingTags& tags) {
    const SndfileEncoder& encoder = *EncoderOf(encoding_.format);
    if (encoder.id3Tag) {
        const QByteArray tag = Id3v2Tag(tags);
        if (!WriteAt(fd_, 0, tag)) {
            output_->error = errno ? errno : ENOSPC;
            return false;
        }
        output_->start = tag.size();
    }
    static SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SF_INFO info{};
    info.samplerate = format_.samplesPerSecond;
    info.channels = format_.channels;
    info.format = FormatWord(encoder, format_);
    sound_ = sf_open_virtual(&io, SFM_WRITE, &info, output_.get());
    if (!sound_)
        return false;
    double level = CompressionLevel(encoder, encoding_.level, format_);
    if (sf_command(sound_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level) != SF_TRUE)
        return false;
    // After the level, which the bitrate mode then turns into a bitrate: set
    // first, it answers false for want of a level.
    if (encoder.constantBitrate) {
        int mode = SF_BITRATE_MODE_CONSTANT;
        if (sf_command(sound_, SFC_SET_BITRATE_MODE, &mode, sizeof mode) != SF_TRUE)
            return false;
    }
    if (encoder.oggPageLatency) {
        // Its answer says nothing: libsndfile 1.2 takes the setting and answers false.
        double latency = kOpusPageMilliseconds;
        sf_command(sound_, SFC_SET_OGG_PAGE_LATENCY_MS, &latency, sizeof latency);
    }
    if (!encoder.id3Tag) {
        // libsndfile adds its own name to the program's: "NAME (libsndfile-1.2.0)".
        const std::pair<int, QString> strings[] = {{SF_STR_TITLE, tags.title},
                                                   {SF_STR_DATE, tags.date},
                                                   {SF_STR_SOFTWARE, kEncoderTag},
                                                   {SF_STR_ALBUM, tags.station},
                                                   {SF_STR_COMMENT, tags.streamTitle}};
        for (const auto& [type, text] : strings) {
            if (!text.isEmpty() && sf_set_string(sound_, type, text.toUtf8().constData()) != 0)
                return false;
        }
    }
    return true;
}

qint64 EncodedScratchFile::fileBytes() const {
    return output_->start + output_->size;
}

bool EncodedScratchFile::Append(const void* data, qint64 bytes) {
    if (!sound_ || writeFailed())
        return false;
    const qint64 whole = output_->size;
    const int frameBytes = format_.bytesPerFrame();
    const auto* in = static_cast<const uchar*>(data);
    for (qint64 frames = bytes / frameBytes; frames > 0 && !output_->error;) {
        const int piece = int(std::min<qint64>(frames, kPieceFrames));
        const int count = piece * format_.channels;
        // libsndfile's 32-bit samples: each format is scaled from them exactly.
        if (format_.bitsPerSample == 8) {
            for (int i = 0; i < count; ++i)
                samples_[i] = (int(in[i]) - 128) * (1 << 24);
        } else {
            for (int i = 0; i < count; ++i)
                samples_[i] = int(qFromLittleEndian<qint16>(in + 2 * i)) * (1 << 16);
        }
        if (sf_writef_int(sound_, samples_.data(), piece) != piece && !output_->error)
            output_->error = EIO; // the encoder refused
        in += qint64(piece) * frameBytes;
        frames -= piece;
    }
    if (output_->error) {
        FailWrite(whole);
        return false;
    }
    bytes_ += bytes;
    return true;
}

// The file is cut back to where this write began and from there to its last
// whole frame or page, and its header made to say what it holds; nothing
// more is written to it.
void EncodedScratchFile::FailWrite(qint64 wholeSize) {
    writeError_ = output_->error;
    if (CutAt(fd_, output_->start + wholeSize))
        RepairEncodedFile(fd_, encoding_.format, RepairMode::EndTheStream);
}

void EncodedScratchFile::UpdateHeader() {
    if (sound_ && !writeFailed())
        RepairEncodedFile(fd_, encoding_.format, RepairMode::StateTheSoundSoFar);
}

bool EncodedScratchFile::Finish(bool keepLocked) {
    if (fd_ < 0)
        return true;
    bool ok = true;
    if (sound_) {
        const qint64 whole = output_->size;
        const bool failedBefore = writeFailed();
        const int closed = sf_close(sound_);
        sound_ = nullptr;
        if (!failedBefore && (output_->error || closed != 0)) {
            if (!output_->error)
                output_->error = EIO;
            FailWrite(whole);
            ok = false;
        }
    }
    if (const int error = CloseScratchFile(&fd_, &lockFd_, keepLocked)) {
        if (ok)
            writeError_ = error;
        ok = false;
    }
    return ok;
}

void EncodedScratchFile::Discard() {
    // Deleted while still locked, so no other copy of the program takes it up
    // in between; the encoder's last words go nowhere.
    QFile::remove(path_);
    output_->closed = true;
    if (sound_) {
        sf_close(sound_);
        sound_ = nullptr;
    }
    for (int* fd : {&fd_, &lockFd_}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}
