#pragma once

#include "core/recording/audioformat.h"
#include "core/recording/encoding.h"
#include "core/recording/recordingtags.h"
#include "scratchrecording.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

struct sf_private_tag;
struct EncodedOutput;

// A recording encoded while it is made, into FLAC, Ogg Opus, Ogg Vorbis or
// MP3 through libsndfile, in the folder of unsaved recordings. The PCM
// comes in whole frames of `format()`; the encoders write out each frame or
// page as they complete it.
//
// libsndfile writes through this object (its virtual I/O) rather than
// through the descriptor itself: a failed write is then known with its
// errno, and once one has failed nothing more reaches the file, not even the
// final headers of a stream that lost its end. The file is then cut back to
// the last whole write and its header made to say what it holds.
//
// While this object holds the file it holds flock(LOCK_EX) on it, as
// ScratchWavFile does. A crash leaves a file that RepairEncodedFile() makes
// playable: what the encoders still held is lost, which is a FLAC block
// (4096 samples), up to an Opus page, up to two MP3 frames, or a Vorbis page.
// libsndfile has no page latency for Vorbis: its pages hold 4 KiB, a quarter
// of a second of music at quality 5 but seconds of quiet or simple sound at
// low rates.
class EncodedScratchFile : public ScratchRecording {
  public:
    // A kill loses at most half a second of Opus, for about 0.5 kbit/s of
    // page headers; libsndfile's own choice is a second.
    static constexpr double kOpusPageMilliseconds = 500;

    ~EncodedScratchFile() override;
    EncodedScratchFile(const EncodedScratchFile&) = delete;
    EncodedScratchFile& operator=(const EncodedScratchFile&) = delete;

    // A new file with a name of its own and the format's ending in `folder`,
    // which is made when missing; null when it cannot be made, with the
    // errno in `error` (EINVAL for a format, rate or PCM format that the
    // encoder does not take). The tags go into Vorbis comments for FLAC and
    // Ogg (through libsndfile), into an ID3v2 tag at the head of an MP3.
    static std::unique_ptr<EncodedScratchFile> Create(const QString& folder, const AudioFormat& pcm,
                                                      const Encoding& encoding,
                                                      const RecordingTags& tags,
                                                      int* error = nullptr);

    // `bytes`: whole frames. Runs on the audio thread: converts into a buffer
    // made once, and waits for nothing but write() (and, once a write has
    // failed, for the repair of the file's end).
    bool Append(const void* data, qint64 bytes) override;
    // States in the header the sound that has reached the file (the FLAC
    // sample count, MP3's Info tag); an Ogg page states its own. What the
    // encoders still hold cannot be written out without ending the stream.
    void UpdateHeader() override;
    // Ends the stream (FLAC's STREAMINFO, MP3's Info tag, Ogg's end of
    // stream) and closes the file.
    bool Finish(bool keepLocked = false) override;
    void Discard() override;

    const QString& path() const override { return path_; }
    const AudioFormat& format() const override { return format_; }
    const Encoding& encoding() const { return encoding_; }
    qint64 bytes() const override { return bytes_; }
    qint64 fileBytes() const override;
    bool finished() const override { return fd_ < 0; }
    bool writeFailed() const override { return writeError_ != 0; }
    int writeError() const override { return writeError_; }

  private:
    EncodedScratchFile(QString path, const AudioFormat& format, const Encoding& encoding, int fd);
    bool Open(const RecordingTags& tags);
    void FailWrite(qint64 wholeSize);

    QString path_;
    AudioFormat format_;
    Encoding encoding_;
    int fd_;
    int lockFd_ = -1; // holds the lock once the file is finished
    std::unique_ptr<EncodedOutput> output_;
    sf_private_tag* sound_ = nullptr;
    std::vector<int> samples_; // the PCM of one piece, as libsndfile's 32-bit samples
    qint64 bytes_ = 0;
    // Set on the thread that writes the sound, read by the one that controls it.
    std::atomic<int> writeError_ = 0;
};
