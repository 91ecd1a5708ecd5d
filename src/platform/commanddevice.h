#pragma once

#include "core/recording/deviceerror.h"

#include <QString>

#include <functional>

// What the device reports by itself while it records.
struct DeviceEvent {
    enum class Kind { DiskFull, ServerLost, ServerBack };
    Kind kind;
    qint64 recordedMs = 0; // sound in the recording when it happened
    qint64 gapMs = 0;      // ServerBack: how long nothing could be recorded
    QString path;          // DiskFull: the unsaved recording
    QString reason;        // DiskFull, ServerLost: in the system's words
};

// The audio capture device, driven by text commands:
//   open new type waveaudio alias capture
//   set capture time format ms
//   set capture format tag 1 channels 2 samplespersec 44100 bytespersec 176400
//       alignment 4 bitspersample 16
//   seek capture to start | record capture | pause capture | stop capture
//   save capture /path/to/file.wav | close capture | close all
class CommandDevice {
  public:
    virtual ~CommandDevice() = default;
    virtual DeviceError Send(const QString& command) = 0;
    // Long work (a save that copies the recording to another file system)
    // reports how far it has come, 0..100, on the window thread while it runs.
    // Devices whose work is always quick ignore the observer.
    virtual void SetProgressObserver(std::function<void(int percent)> observer);
    // Events arrive on the thread that owns the application object (the
    // window thread), never inside Send(). Devices that report nothing by
    // themselves ignore the observer.
    virtual void SetEventObserver(std::function<void(const DeviceEvent&)> observer);
    // Bytes free where recordings are kept while they are made; -1 when unknown.
    virtual qint64 FreeRecordingSpace() const;
    // Why the last refused command was refused, in the system's words and
    // naming the folder or file concerned ("/home/u/.local/share/
    // tandix-audio-recorder/unsaved: Not a directory"); empty when there is
    // nothing to add.
    virtual QString ErrorDetail() const;
    // The input the next recording takes, by the audio server's name for it
    // (WaveInput::Device::source); empty: the server's default input, followed
    // when the user changes it. A recording under way, paused or not, keeps
    // its input. Devices with a single input ignore it.
    virtual void SetInput(const QString& source);
};

// A short English description of an answer, for messages and test output.
QString DeviceErrorText(DeviceError error);
