#pragma once

#include <QString>

#include <functional>

// The answer of the capture device to one command string.
enum class DeviceError : int {
    None = 0,
    UnrecognizedCommand, // unknown verb or words out of place
    UnrecognizedKeyword, // a set command names a value the device does not know
    MissingParameter,    // a keyword without its value, a save without a path
    BadInteger,          // a value that is not a whole number
    UnknownDevice,       // no device is open under that alias
    AliasInUse,          // open with an alias that is already open
    UnsupportedFormat,   // a format whose values contradict each other or cannot be recorded
    NotReady,            // the command does not fit the device's state
    NoAudioServer,       // the audio server cannot be reached or was lost
    WriteFailed,         // the recording could not be written (disk full)
    FileExists,          // save would overwrite an existing file
    CannotSave,          // the target folder is missing or not writable
    NothingRecorded,     // save without a recording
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
};

// A short English description of an answer, for messages and test output.
QString DeviceErrorText(DeviceError error);
