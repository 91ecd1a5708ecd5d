#pragma once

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
