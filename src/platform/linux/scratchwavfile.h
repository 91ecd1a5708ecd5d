#pragma once

#include "audioformat.h"

#include <QString>

#include <memory>

// The sound of a recording in progress, written to disk as it arrives. The
// header is brought up to date every half second of sound, so a crash leaves
// a playable file that lacks at most the last half second.
//
// The file is a PCM WAV (format tag 1) whose header reserves room for the
// 64-bit sizes of RF64: a recording that passes the 4 GiB limit of WAV is
// turned into RF64 in place, without moving its sound.
class ScratchWavFile {
  public:
    // The largest size a RIFF WAV can state.
    static constexpr qint64 kRiffLimit = 0xFFFFFFFFLL;

    ~ScratchWavFile();
    ScratchWavFile(const ScratchWavFile&) = delete;
    ScratchWavFile& operator=(const ScratchWavFile&) = delete;

    // A new file with a name of its own in `folder`; null when it cannot be
    // made. `riffLimit`: the file size above which the file becomes RF64.
    static std::unique_ptr<ScratchWavFile> Create(const QString& folder, const AudioFormat& format,
                                                  qint64 riffLimit = kRiffLimit);

    // Appends raw sample bytes in the file's format. False once a write has failed.
    bool Append(const void* data, qint64 bytes);
    // Brings the header up to date with every byte appended so far.
    void UpdateHeader();
    // Writes the final header and closes the file; the file stays on disk.
    bool Finish();
    // Closes the file if needed and deletes it.
    void Discard();

    const QString& path() const { return path_; }
    const AudioFormat& format() const { return format_; }
    qint64 bytes() const { return bytes_; }
    bool finished() const { return fd_ < 0; }
    bool writeFailed() const { return writeFailed_; }

  private:
    ScratchWavFile(QString path, const AudioFormat& format, int fd, qint64 riffLimit);
    bool WriteHeader(bool final);

    QString path_;
    AudioFormat format_;
    int fd_;
    qint64 riffLimit_;
    qint64 bytes_ = 0;
    qint64 bytesSinceHeader_ = 0;
    bool writeFailed_ = false;
};
