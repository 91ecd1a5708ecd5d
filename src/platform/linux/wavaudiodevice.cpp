#include "wavaudiodevice.h"

#include "pulsecapture.h"
#include "savefile.h"
#include "scratchwavfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

namespace {

using Verb = DeviceCommand::Verb;

// The rates the audio server converts to exactly.
constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 192000;

} // namespace

WaveAudioDevice::WaveAudioDevice() : WaveAudioDevice(Options{}) {
}

WaveAudioDevice::WaveAudioDevice(Options options) : options_(std::move(options)) {
    if (options_.scratchFolder.isEmpty())
        options_.scratchFolder = DefaultScratchFolder();
}

WaveAudioDevice::~WaveAudioDevice() {
    Close();
}

QString WaveAudioDevice::DefaultScratchFolder() {
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::tempPath();
    return QDir(data).filePath(QStringLiteral("tandix-audio-recorder/unsaved"));
}

void WaveAudioDevice::SetProgressObserver(std::function<void(int percent)> observer) {
    progressObserver_ = std::move(observer);
}

DeviceError WaveAudioDevice::Send(const QString& text) {
    if (saving_)
        return DeviceError::NotReady; // the recording is being copied
    const DeviceCommand command = ParseDeviceCommand(text);
    switch (command.verb) {
    case Verb::Invalid:
        return command.error;
    case Verb::CloseAll:
        Close();
        return DeviceError::None;
    case Verb::Open:
        return Open(command);
    default:
        break;
    }
    if (alias_.isEmpty() || command.alias.compare(alias_, Qt::CaseInsensitive) != 0)
        return DeviceError::UnknownDevice;

    switch (command.verb) {
    case Verb::Close:
        Close();
        return DeviceError::None;
    case Verb::SetTimeFormat:
        return DeviceError::None; // positions are not reported, so any unit will do
    case Verb::SetFormat:
        return SetFormat(command);
    case Verb::Seek:
        Discard();
        return DeviceError::None;
    case Verb::Record:
        return Record();
    case Verb::Pause:
        return Pause();
    case Verb::Stop:
        return StopCapture();
    case Verb::Save:
        return Save(command.path);
    default:
        return DeviceError::UnrecognizedCommand;
    }
}

DeviceError WaveAudioDevice::Open(const DeviceCommand& command) {
    if (!alias_.isEmpty())
        return DeviceError::AliasInUse;
    alias_ = command.alias;
    format_ = AudioFormat{};
    return DeviceError::None;
}

DeviceError WaveAudioDevice::SetFormat(const DeviceCommand& command) {
    if (state_ != State::Stopped || (scratch_ && scratch_->bytes() > 0))
        return DeviceError::NotReady; // sound of two formats cannot share one file

    AudioFormat format = format_;
    format.channels = command.channels.value_or(format.channels);
    format.samplesPerSecond = command.samplesPerSecond.value_or(format.samplesPerSecond);
    format.bitsPerSample = command.bitsPerSample.value_or(format.bitsPerSample);
    const bool consistent =
        command.tag.value_or(1) == 1 && (format.channels == 1 || format.channels == 2) &&
        (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
        format.samplesPerSecond >= kLowestRate && format.samplesPerSecond <= kHighestRate &&
        command.alignment.value_or(format.bytesPerFrame()) == format.bytesPerFrame() &&
        command.bytesPerSecond.value_or(format.bytesPerSecond()) == format.bytesPerSecond();
    if (!consistent)
        return DeviceError::UnsupportedFormat;
    if (format != format_ && scratch_)
        Discard(); // empty, but made for the old format
    format_ = format;
    return DeviceError::None;
}

DeviceError WaveAudioDevice::Record() {
    if (state_ == State::Recording)
        return DeviceError::None;
    if (state_ == State::Paused) {
        if (capture_->failed())
            return DeviceError::NoAudioServer;
        capture_->SetCorked(false);
        state_ = State::Recording;
        return DeviceError::None;
    }
    // A recording whose save failed stays whole until it is saved elsewhere
    // or discarded; nothing is added to it.
    if (scratch_ && scratch_->finished())
        return DeviceError::NotReady;
    if (!scratch_) {
        scratch_ = ScratchWavFile::Create(options_.scratchFolder, format_);
        if (!scratch_)
            return DeviceError::WriteFailed;
    }
    ScratchWavFile* file = scratch_.get();
    capture_ = std::make_unique<PulseCapture>(
        options_.server, format_,
        [file](const void* data, qint64 bytes) { file->Append(data, bytes); });
    QString reason;
    if (!capture_->Start(&reason)) {
        qWarning("Cannot record: %s", qPrintable(reason));
        capture_.reset();
        if (scratch_->bytes() == 0)
            Discard();
        return DeviceError::NoAudioServer;
    }
    state_ = State::Recording;
    return DeviceError::None;
}

DeviceError WaveAudioDevice::Pause() {
    if (state_ == State::Stopped)
        return DeviceError::NotReady;
    if (state_ == State::Recording) {
        capture_->SetCorked(true);
        state_ = State::Paused;
    }
    return DeviceError::None;
}

DeviceError WaveAudioDevice::StopCapture() {
    if (state_ == State::Stopped)
        return DeviceError::None;
    const bool lost = capture_->failed();
    capture_.reset(); // takes in what the server still holds
    state_ = State::Stopped;
    scratch_->UpdateHeader();
    if (scratch_->writeFailed())
        return DeviceError::WriteFailed;
    return lost ? DeviceError::NoAudioServer : DeviceError::None;
}

DeviceError WaveAudioDevice::Save(const QString& path) {
    StopCapture(); // a lost server or a full disk still leaves sound to save
    if (!scratch_)
        return DeviceError::NothingRecorded;

    const QFileInfo target(path);
    if (target.exists() || target.isSymLink())
        return DeviceError::FileExists;
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return DeviceError::CannotSave;

    if (!scratch_->Finish())
        return DeviceError::WriteFailed;
    // A copy of the observer: the observer may replace itself while it runs.
    const std::function<void(int)> observer = progressObserver_;
    saving_ = true;
    const DeviceError error = MoveWithoutOverwrite(scratch_->path(), path, observer);
    saving_ = false;
    if (error == DeviceError::None)
        scratch_.reset();
    return error;
}

void WaveAudioDevice::Discard() {
    StopCapture();
    if (scratch_) {
        scratch_->Discard();
        scratch_.reset();
    }
}

void WaveAudioDevice::Close() {
    Discard();
    alias_.clear();
    format_ = AudioFormat{};
}
