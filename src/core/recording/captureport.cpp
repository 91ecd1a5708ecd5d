/*
 * Turns each capture error into a short English phrase, and gives CapturePort a shorter way to
 * open a recording from just a format and an input.
 */
#include "captureport.h"

QString CaptureErrorText(CaptureError error) {
    switch (error) {
    case CaptureError::None:
        return QStringLiteral("no error");
    case CaptureError::UnsupportedFormat:
        return QStringLiteral("unsupported recording format");
    case CaptureError::NotReady:
        return QStringLiteral("the device is not ready for that command");
    case CaptureError::NoAudioServer:
        return QStringLiteral("the audio server cannot be reached");
    case CaptureError::WriteFailed:
        return QStringLiteral("the recording could not be written");
    case CaptureError::FileExists:
        return QStringLiteral("the file already exists");
    case CaptureError::CannotSave:
        return QStringLiteral("the file cannot be written there");
    case CaptureError::NothingRecorded:
        return QStringLiteral("there is no recording to save");
    }
    // Reached only for a value outside the enumerators, since each listed case returns.
    return QStringLiteral("unknown error");
}

// Every plan field except the format keeps its default, and the input is passed through unchanged.
CaptureError CapturePort::Open(const AudioFormat& format, const QString& input) {
    RecordingPlan plan;
    plan.format = format;
    return OpenRecording(plan, input);
}
