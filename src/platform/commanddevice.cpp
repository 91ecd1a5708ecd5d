/*
 * Default bodies for the command device's optional hooks, plus the English text for each device
 * answer. A device that reports no progress, sends no events, has a single input and knows no free
 * space inherits these empty bodies, so Send is the only member every device must write.
 */
#include "commanddevice.h"

void CommandDevice::SetProgressObserver(std::function<void(int percent)>) {
}

void CommandDevice::SetEventObserver(std::function<void(const DeviceEvent&)>) {
}

// The header gives -1 the meaning of unknown, so a device that does not override this never
// reports a free-space figure.
qint64 CommandDevice::FreeRecordingSpace() const {
    return -1;
}

// Empty means there is nothing to add to the refused command.
QString CommandDevice::ErrorDetail() const {
    return {};
}

void CommandDevice::SetInput(const QString&) {
}

QString DeviceErrorText(DeviceError error) {
    switch (error) {
    case DeviceError::None:
        return QStringLiteral("no error");
    case DeviceError::UnrecognizedCommand:
        return QStringLiteral("unrecognized command");
    case DeviceError::UnrecognizedKeyword:
        return QStringLiteral("unrecognized keyword");
    case DeviceError::MissingParameter:
        return QStringLiteral("missing parameter");
    case DeviceError::BadInteger:
        return QStringLiteral("value is not a whole number");
    case DeviceError::UnknownDevice:
        return QStringLiteral("no device open under that name");
    case DeviceError::AliasInUse:
        return QStringLiteral("the device name is already in use");
    case DeviceError::UnsupportedFormat:
        return QStringLiteral("unsupported recording format");
    case DeviceError::NotReady:
        return QStringLiteral("the device is not ready for that command");
    case DeviceError::NoAudioServer:
        return QStringLiteral("the audio server cannot be reached");
    case DeviceError::WriteFailed:
        return QStringLiteral("the recording could not be written");
    case DeviceError::FileExists:
        return QStringLiteral("the file already exists");
    case DeviceError::CannotSave:
        return QStringLiteral("the file cannot be written there");
    case DeviceError::NothingRecorded:
        return QStringLiteral("there is no recording to save");
    }
    // Reached by any value the switch does not name, such as an integer cast to DeviceError.
    return QStringLiteral("unknown error");
}
