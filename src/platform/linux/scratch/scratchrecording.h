#pragma once

#include "core/recording/audioformat.h"

#include <QString>

// A recording being written where unsaved recordings are kept, in one file
// format: the sound arrives as PCM in format() and is written as it comes, so
// that a crash leaves a file that the next start can turn into a playable
// recording. The file stays locked while this object writes it.
class ScratchRecording {
  public:
    virtual ~ScratchRecording() = default;

    // Appends raw sample bytes in format(). False once a write has failed:
    // the file then ends at the last whole write and says so.
    virtual bool Append(const void* data, qint64 bytes) = 0;
    // Makes what has been appended so far reach the file in a playable form
    // (a header brought up to date, encoded pages written out).
    virtual void UpdateHeader() = 0;
    // Completes the file and closes it; the file stays on disk. `keepLocked`:
    // the lock stays until this object is gone, so that a file finished in
    // order to be moved never looks abandoned meanwhile.
    virtual bool Finish(bool keepLocked = false) = 0;
    // Deletes the file and closes it.
    virtual void Discard() = 0;

    virtual const QString& path() const = 0;
    virtual const AudioFormat& format() const = 0;
    // The PCM bytes appended so far.
    virtual qint64 bytes() const = 0;
    // The file's size so far.
    virtual qint64 fileBytes() const = 0;
    virtual bool finished() const = 0;
    virtual bool writeFailed() const = 0;
    // The errno of the write that failed; 0 while none has.
    virtual int writeError() const = 0;
};
