#include "wavaudiodevice.h"

#include "pulsecapture.h"
#include "pulsesources.h"
#include "savefile.h"
#include "scratchwavfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace {

using Verb = DeviceCommand::Verb;

// The rates the audio server converts to exactly.
constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 192000;

// "PATH: the system's words for the error".
QString Detail(const QString& path, int error) {
    return QStringLiteral("%1: %2").arg(path, qt_error_string(error));
}

// Why no file can be made in `folder`, as an errno.
int FolderError(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    struct stat status {};
    if (stat(name.constData(), &status) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode))
        return ENOTDIR;
    if (access(name.constData(), W_OK | X_OK) != 0)
        return errno;
    return EACCES;
}

qint64 FreeBytes(const QString& folder) {
    struct statvfs space {};
    if (statvfs(QFile::encodeName(folder).constData(), &space) != 0)
        return -1;
    return qint64(space.f_bavail) * qint64(space.f_frsize);
}

} // namespace

WaveAudioDevice::WaveAudioDevice() : WaveAudioDevice(Options{}) {
}

WaveAudioDevice::WaveAudioDevice(Options options) : options_(std::move(options)) {
    if (options_.scratchFolder.isEmpty())
        options_.scratchFolder = DefaultScratchFolder();
}

WaveAudioDevice::~WaveAudioDevice() {
    *alive_ = false;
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

void WaveAudioDevice::SetEventObserver(std::function<void(const DeviceEvent&)> observer) {
    eventObserver_ = std::move(observer);
}

qint64 WaveAudioDevice::FreeRecordingSpace() const {
    // A folder not made yet will be made on the file system of its nearest
    // existing parent.
    QString folder = QDir::cleanPath(QDir(options_.scratchFolder).absolutePath());
    while (!QFileInfo::exists(folder) && folder != QDir::rootPath())
        folder = QFileInfo(folder).path();
    return FreeBytes(folder);
}

QString WaveAudioDevice::ErrorDetail() const {
    return errorDetail_;
}

void WaveAudioDevice::SetInput(const QString& source) {
    input_ = source.toUtf8();
}

DeviceError WaveAudioDevice::Send(const QString& text) {
    if (saving_) {
        errorDetail_.clear();
        return DeviceError::NotReady; // the recording is being copied
    }
    detail_.clear();
    const DeviceError error = Handle(ParseDeviceCommand(text));
    if (error != DeviceError::None)
        errorDetail_ = detail_;
    return error;
}

DeviceError WaveAudioDevice::Handle(const DeviceCommand& command) {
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
    // A full disk ended this recording: it can be saved or discarded, not grown.
    if (scratch_ && scratch_->writeFailed()) {
        detail_ = Detail(scratch_->path(), scratch_->writeError());
        return DeviceError::WriteFailed;
    }
    if (state_ == State::Recording)
        return DeviceError::None;
    if (state_ == State::Paused) {
        capture_->SetCorked(false); // and tries a lost server again
        state_ = State::Recording;
        return DeviceError::None;
    }
    // A recording whose save failed stays whole until it is saved elsewhere
    // or discarded; nothing is added to it.
    if (scratch_ && scratch_->finished())
        return DeviceError::NotReady;
    if (!scratch_) {
        int error = 0;
        scratch_ = ScratchWavFile::Create(options_.scratchFolder, format_,
                                          ScratchWavFile::kRiffLimit, &error);
        if (!scratch_) {
            detail_ = Detail(options_.scratchFolder, error);
            return DeviceError::WriteFailed;
        }
    }
    capture_ = std::make_unique<PulseCapture>(
        options_.server, format_,
        [this](const void* data, qint64 bytes) { TakeSound(data, bytes); }, input_);
    capture_->SetRecovery({[this](const QString& reason) { ServerLost(reason); },
                           [this](qint64 gapMs) { ServerBack(gapMs); }});
    QString reason;
    if (!capture_->Start(&reason)) {
        qWarning("Cannot record: %s", qPrintable(reason));
        detail_ = MissingInput()
                      ? QStringLiteral("%1: no such input").arg(QString::fromUtf8(input_))
                  : options_.server.isEmpty()
                      ? reason
                      : QStringLiteral("%1: %2").arg(QString::fromUtf8(options_.server), reason);
        capture_.reset();
        if (scratch_->bytes() == 0)
            Discard();
        return DeviceError::NoAudioServer;
    }
    state_ = State::Recording;
    return DeviceError::None;
}

// The server answers but has no source of the chosen name. Asked only after
// a refusal, whose reason ("No such entity") does not say which name is wrong.
bool WaveAudioDevice::MissingInput() const {
    if (input_.isEmpty())
        return false;
    const QList<PulseSource> sources = ListPulseSources(options_.server);
    return !sources.isEmpty() &&
           std::none_of(sources.begin(), sources.end(),
                        [this](const PulseSource& source) { return source.name == input_; });
}

DeviceError WaveAudioDevice::Pause() {
    if (state_ == State::Stopped)
        return DeviceError::NotReady;
    if (state_ == State::Recording) {
        capture_->SetCorked(true); // and stops trying a lost server
        state_ = State::Paused;
    }
    return DeviceError::None;
}

// A full disk or a lost server has been told by an event already, and the
// sound up to then is kept, so stop answers None for them too.
DeviceError WaveAudioDevice::StopCapture() {
    if (state_ == State::Stopped)
        return DeviceError::None;
    capture_->Stop(); // takes in what the server still holds
    capture_.reset();
    state_ = State::Stopped;
    scratch_->UpdateHeader();
    return DeviceError::None;
}

DeviceError WaveAudioDevice::Save(const QString& path) {
    StopCapture();
    if (!scratch_)
        return DeviceError::NothingRecorded;

    const QFileInfo target(path);
    if (target.exists() || target.isSymLink()) {
        detail_ = Detail(path, EEXIST);
        return DeviceError::FileExists;
    }
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        detail_ = Detail(folder.filePath(), FolderError(folder.filePath()));
        return DeviceError::CannotSave;
    }

    // Kept locked until the move is done, so another copy of the program
    // never takes the finished file for one a crash left behind.
    if (!scratch_->Finish(true)) {
        detail_ = Detail(scratch_->path(), scratch_->writeError());
        return DeviceError::WriteFailed;
    }
    // A copy of the observer: the observer may replace itself while it runs.
    const std::function<void(int)> observer = progressObserver_;
    saving_ = true;
    int cause = 0;
    const DeviceError error = MoveWithoutOverwrite(scratch_->path(), path, observer, &cause);
    saving_ = false;
    if (error == DeviceError::None)
        scratch_.reset();
    else
        detail_ = Detail(cause == EEXIST ? path : target.absolutePath(), cause);
    // Events that came during the copy follow once Send() has returned.
    for (const DeviceEvent& event : std::exchange(heldEvents_, {}))
        Post(event);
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

// Audio thread, or the thread that stops the capture: never at the same time
// as another use of the scratch file.
void WaveAudioDevice::TakeSound(const void* data, qint64 bytes) {
    if (scratch_->Append(data, bytes))
        return;
    // The file now ends at the last whole write and says so; nothing more is
    // recorded into it.
    capture_->Halt();
    DeviceEvent event = EventNow(DeviceEvent::Kind::DiskFull);
    event.path = scratch_->path();
    event.reason = qt_error_string(scratch_->writeError());
    Post(event);
}

void WaveAudioDevice::ServerLost(const QString& reason) {
    scratch_->UpdateHeader(); // nothing more may come for a while
    DeviceEvent event = EventNow(DeviceEvent::Kind::ServerLost);
    event.reason = reason;
    Post(event);
}

void WaveAudioDevice::ServerBack(qint64 gapMs) {
    DeviceEvent event = EventNow(DeviceEvent::Kind::ServerBack);
    event.gapMs = gapMs;
    Post(event);
}

DeviceEvent WaveAudioDevice::EventNow(DeviceEvent::Kind kind) const {
    DeviceEvent event{};
    event.kind = kind;
    const AudioFormat& format = scratch_->format();
    event.recordedMs = scratch_->bytes() / format.bytesPerFrame() * 1000 / format.samplesPerSecond;
    return event;
}

void WaveAudioDevice::Post(const DeviceEvent& event) {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            application,
            [this, alive = alive_, event] {
                if (*alive)
                    Deliver(event);
            },
            Qt::QueuedConnection);
    }
}

void WaveAudioDevice::Deliver(const DeviceEvent& event) {
    if (saving_) {
        heldEvents_.append(event); // a copy runs the event loop inside Send()
        return;
    }
    if (eventObserver_) {
        // A copy: the observer may replace itself while it runs.
        const std::function<void(const DeviceEvent&)> observer = eventObserver_;
        observer(event);
    }
}
