#pragma once

#include "core/recording/audioformat.h"
#include "scratchrecording.h"
#include "scratchwavheader.h"

#include <QString>

#include <atomic>
#include <memory>

// The sound of a recording in progress, written to disk as it arrives. The
// header states the first sound as soon as it is written and is brought up
// to date every half second of sound after that, so a crash leaves a
// playable file that lacks at most the last half second.
//
// The file is a PCM WAV (format tag 1) whose header reserves room for the
// 64-bit sizes of RF64: a recording that passes the 4 GiB limit of WAV is
// turned into RF64 in place, without moving its sound.
//
// While this object holds the file it holds flock(LOCK_EX) on it: another
// copy of the program takes an unsaved file that nobody locks for one that a
// crash left behind.
class ScratchWavFile : public ScratchRecording {
  public:
    ~ScratchWavFile() override;
    ScratchWavFile(const ScratchWavFile&) = delete;
    ScratchWavFile& operator=(const ScratchWavFile&) = delete;

    // A new file with a name of its own in `folder`, which is made when
    // missing; null when it cannot be made, with the errno in `error`.
    // `riffLimit`: the file size above which the file becomes RF64.
    static std::unique_ptr<ScratchWavFile> Create(const QString& folder, const AudioFormat& format,
                                                  qint64 riffLimit = kRiffLimit,
                                                  int* error = nullptr);

    // Appends raw sample bytes in the file's format. False once a write has
    // failed: the file then ends at the last whole write and its header says so.
    bool Append(const void* data, qint64 bytes) override;
    // Brings the header up to date with every byte appended so far.
    void UpdateHeader() override;
    // Writes the final header and closes the file; the file stays on disk.
    // `keepLocked`: the lock stays until this object is gone, so that a file
    // finished in order to be moved never looks abandoned meanwhile.
    bool Finish(bool keepLocked = false) override;
    // Deletes the file and closes it.
    void Discard() override;

    const QString& path() const override { return path_; }
    const AudioFormat& format() const override { return format_; }
    qint64 bytes() const override { return bytes_; }
    qint64 fileBytes() const override { return kScratchHeaderSize + bytes_; }
    bool finished() const override { return fd_ < 0; }
    bool writeFailed() const override { return writeError_ != 0; }
    int writeError() const override { return writeError_; }

  private:
    ScratchWavFile(QString path, const AudioFormat& format, int fd, qint64 riffLimit);
    bool WriteHeader(bool final);

    QString path_;
    AudioFormat format_;
    int fd_;
    int lockFd_ = -1; // holds the lock once the file is finished
    qint64 riffLimit_;
    qint64 bytes_ = 0;
    qint64 bytesSinceHeader_ = 0;
    // Set on the thread that writes the sound, read by the one that controls it.
    std::atomic<int> writeError_ = 0;
};
