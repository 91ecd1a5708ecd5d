#include "pulserecordingcapture.h"

#include "platform/linux/scratch/encodedscratchfile.h"
#include "platform/linux/scratch/scratchfolder.h"
#include "platform/linux/scratch/scratchwavfile.h"
#include "pulserecordstream.h"
#include "pulsesources.h"

#include "core/files/paths.h"
#include "core/recording/soundflow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace {

// A new file for a part of the recording, in its format.
std::unique_ptr<ScratchRecording> CreateScratch(const QString& folder, const RecordingPlan& plan,
                                                int* error) {
    if (plan.encoding.format == FileFormat::Wav)
        return ScratchWavFile::Create(folder, plan.format, kRiffLimit, error);
    return EncodedScratchFile::Create(folder, plan.format, plan.encoding, plan.tags, error);
}

// The moment a frame was captured, `framesAgo` before `now`.
QDateTime Before(const QDateTime& now, qint64 framesAgo, const AudioFormat& format) {
    return now.addMSecs(-framesAgo * 1000 / format.samplesPerSecond);
}

} // namespace

PulseRecordingCapture::PulseRecordingCapture() : PulseRecordingCapture(Options{}) {
}

PulseRecordingCapture::PulseRecordingCapture(Options options)
    : ScratchFileCapture(options.scratchFolder), options_(std::move(options)),
      levelHandover_(this, [this](const AudioLevels& measured) { emit levels(measured); }) {
}

PulseRecordingCapture::~PulseRecordingCapture() {
    WaitAndLetGo();
}

qint64 PulseRecordingCapture::RecordedMs() const {
    return soundBytes_ / format_.bytesPerFrame() * 1000 / format_.samplesPerSecond;
}

CaptureError PulseRecordingCapture::OpenRecording(const RecordingPlan& plan, const QString& input) {
    if (saving())
        return Refuse(CaptureError::NotReady); // the recording is being copied
    const AudioFormat& format = plan.format;
    if (!format.valid() ||
        RecordingRate(plan.encoding.format, format.samplesPerSecond) != format.samplesPerSecond)
        return Refuse(CaptureError::UnsupportedFormat);
    LetGo();
    soundBytes_ = 0;
    plan_ = plan;
    format_ = format;
    input_ = input.toUtf8();
    return CaptureError::None;
}

CaptureError PulseRecordingCapture::Start() {
    if (saving())
        return Refuse(CaptureError::NotReady);
    if (state_ != State::Stopped)
        return CaptureError::None;
    // A recording whose save failed stays whole until it is saved elsewhere
    // or discarded; nothing is added to it.
    if (scratch_ && (scratch_->finished() || scratch_->writeFailed()))
        return Refuse(CaptureError::NotReady);
    if (!scratch_) {
        // The first part's file is made now, so that a folder that cannot
        // take it is said at once rather than when the sound comes.
        int error = 0;
        scratch_ = CreateScratch(scratchFolder(), plan_, &error);
        soundBytes_ = 0;
        if (!scratch_)
            return Refuse(CaptureError::WriteFailed, Detail(scratchFolder(), error));
        const bool pcm = plan_.encoding.format == FileFormat::Wav;
        flow_ = std::make_unique<SoundFlow>(
            format_.samplesPerSecond, pcm ? format_.bytesPerFrame() : 0,
            pcm ? scratch_->fileBytes() : 0, plan_.activation, plan_.split);
        waited_.SetCapacity(plan_.activation ? qint64(kPreRecordSeconds * format_.bytesPerSecond())
                                             : 0);
        partOpen_ = ended_ = false;
        partsBegun_ = 0;
        writeFailed_ = false;
    }
    if (options_.measureLevels)
        levelHandover_.Start(format_);
    stream_ = std::make_unique<PulseRecordStream>(
        options_.server, format_,
        [this](const void* data, qint64 bytes) { TakeSound(data, bytes); }, input_);
    stream_->SetRecovery(
        {[this](const QString& reason) { ServerLost(reason); },
         [this](qint64 gapMs, const QByteArray& source) { ServerBack(gapMs, source); }});
    QString reason;
    if (!stream_->Start(&reason)) {
        qWarning("Cannot record: %s", qPrintable(reason));
        const QString detail =
            MissingInput() ? QStringLiteral("%1: no such input").arg(QString::fromUtf8(input_))
            : options_.server.isEmpty()
                ? reason
                : QStringLiteral("%1: %2").arg(QString::fromUtf8(options_.server), reason);
        stream_.reset();
        if (soundBytes_ == 0)
            Discard();
        return Refuse(CaptureError::NoAudioServer, detail);
    }
    state_ = State::Recording;
    return CaptureError::None;
}

// The server answers but has no source of the chosen name. Asked only after
// a refusal, whose reason ("No such entity") does not say which name is wrong.
bool PulseRecordingCapture::MissingInput() const {
    if (input_.isEmpty())
        return false;
    const QList<PulseSource> sources = ListPulseSources(options_.server);
    return !sources.isEmpty() &&
           std::none_of(sources.begin(), sources.end(),
                        [this](const PulseSource& source) { return source.name == input_; });
}

CaptureError PulseRecordingCapture::Pause() {
    if (state_ == State::Stopped)
        return Refuse(CaptureError::NotReady);
    if (state_ == State::Recording) {
        stream_->SetCorked(true); // and stops trying a lost server
        state_ = State::Paused;
    }
    return CaptureError::None;
}

CaptureError PulseRecordingCapture::Resume() {
    // A full disk ended this recording: it can be saved or discarded, not grown.
    if (writeFailed_)
        return Refuse(CaptureError::WriteFailed,
                      scratch_ ? Detail(scratch_->path(), scratch_->writeError()) : QString());
    if (state_ == State::Stopped)
        return Refuse(CaptureError::NotReady);
    if (state_ == State::Paused) {
        stream_->SetCorked(false); // and tries a lost server again
        state_ = State::Recording;
    }
    return CaptureError::None;
}

// A full disk or a lost server has been reported already, and the sound up
// to then is kept.
void PulseRecordingCapture::Stop() {
    if (state_ == State::Stopped)
        return;
    stream_->Stop(); // takes in what the server still holds
    stream_.reset();
    state_ = State::Stopped;
    if (scratch_)
        scratch_->UpdateHeader();
}

// Waiting for sound that never came: there is nothing to save.
QString PulseRecordingCapture::StopAndKeep() {
    Stop();
    if (scratch_ && !partOpen_ && plan_.activation) {
        scratch_->Discard();
        scratch_.reset();
    }
    return scratch_ ? scratch_->path() : QString();
}

bool PulseRecordingCapture::HasKept() const {
    return scratch_ != nullptr;
}

bool PulseRecordingCapture::FinishKept(int* error) {
    if (scratch_->Finish(true))
        return true;
    *error = scratch_->writeError();
    return false;
}

void PulseRecordingCapture::ReleaseKept() {
    if (scratch_ && !scratch_->finished())
        scratch_->Finish();
    scratch_.reset();
}

void PulseRecordingCapture::DeleteKept() {
    if (scratch_) {
        scratch_->Discard();
        scratch_.reset();
    }
}

// Audio thread, or the thread that stops the capture: never at the same time
// as another use of the scratch file. The flow says which frames are kept
// for later, which go into the part under way, and where parts begin and end.
void PulseRecordingCapture::TakeSound(const void* sound, qint64 bytes) {
    if (options_.measureLevels)
        levelHandover_.Add(sound, bytes); // the input is shown while waiting too
    if (ended_)
        return;
    const auto* data = static_cast<const char*>(sound);
    const int frameBytes = format_.bytesPerFrame();
    const qint64 frames = bytes / frameBytes;
    MeasurePeaks(data, frames);
    const QDateTime now = QDateTime::currentDateTime();
    const QList<SoundFlow::Step> steps =
        flow_->Feed(peaks_.data(), frames, scratch_ ? scratch_->fileBytes() : 0);
    qint64 done = 0; // frames of this block gone through
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const SoundFlow::Step& step = steps[i];
        const char* at = data + done * frameBytes;
        switch (step.kind) {
        case SoundFlow::Step::Kind::Skip:
            waited_.Push(at, step.frames * frameBytes);
            done += step.frames;
            break;
        case SoundFlow::Step::Kind::Write:
            if (!WritePart(at, step.frames * frameBytes))
                return;
            done += step.frames;
            break;
        case SoundFlow::Step::Kind::StartPart:
            if (!BeginPart(step.frames, Before(now, frames - done + step.frames, format_)))
                return;
            break;
        case SoundFlow::Step::Kind::EndPart:
            // The last part is the recording the recorder saves as after Stop.
            if (i + 1 < steps.size() && steps[i + 1].kind == SoundFlow::Step::Kind::EndRecording)
                break;
            EndPart(Before(now, frames - done, format_));
            break;
        case SoundFlow::Step::Kind::EndRecording:
            ended_ = true;
            Post(EventNow(CaptureEvent::Kind::SilenceEnded));
            return;
        }
    }
}

// The loudest channel of each frame, 0..1 of full scale.
void PulseRecordingCapture::MeasurePeaks(const char* data, qint64 frames) {
    if (qint64(peaks_.size()) < frames)
        peaks_.resize(size_t(frames)); // only when a block is larger than any before
    const int channels = format_.channels;
    for (qint64 frame = 0; frame < frames; ++frame) {
        float peak = 0;
        for (int channel = 0; channel < channels; ++channel) {
            const qint64 sample = frame * channels + channel;
            float level;
            if (format_.bitsPerSample == 8) {
                level = std::abs(int(quint8(data[sample])) - 128) / 128.0f;
            } else {
                qint16 value;
                std::memcpy(&value, data + sample * 2, sizeof value);
                level = std::abs(int(value)) / 32768.0f;
            }
            peak = std::max(peak, level);
        }
        peaks_[size_t(frame)] = peak;
    }
}

// The first part's file was made at Start; later ones are made here.
bool PulseRecordingCapture::BeginPart(qint64 preRecordFrames, const QDateTime& started) {
    if (!scratch_) {
        int error = 0;
        scratch_ = CreateScratch(scratchFolder(), plan_, &error);
        if (!scratch_) {
            stream_->Halt();
            ended_ = true;
            writeFailed_ = true;
            CaptureEvent event = EventNow(CaptureEvent::Kind::DiskFull);
            event.path = scratchFolder();
            event.reason = qt_error_string(error);
            Post(event);
            return false;
        }
    }
    partOpen_ = true;
    partStarted_ = started;
    bool written = true;
    waited_.TakeLast(
        preRecordFrames * format_.bytesPerFrame(),
        [&](const char* data, qint64 bytes) { written = written && WritePart(data, bytes); });
    waited_.Clear();
    // A recording that starts at once began when Start said so.
    if (plan_.activation || std::exchange(partsBegun_, partsBegun_ + 1) > 0) {
        CaptureEvent event = EventNow(CaptureEvent::Kind::PartStarted);
        event.started = started;
        Post(event);
    }
    return written;
}

bool PulseRecordingCapture::WritePart(const char* data, qint64 bytes) {
    if (scratch_->Append(data, bytes)) {
        soundBytes_ += bytes;
        return true;
    }
    WriteFailed();
    return false;
}

// Finished unlocked: from now on the file is the recorder's to save, and a
// crash before it does leaves it to the next start.
void PulseRecordingCapture::EndPart(const QDateTime& ended) {
    CaptureEvent event = EventNow(CaptureEvent::Kind::PartEnded);
    event.path = scratch_->path();
    event.started = partStarted_;
    event.ended = ended;
    if (!scratch_->Finish()) {
        WriteFailed();
        return;
    }
    scratch_.reset();
    partOpen_ = false;
    Post(event);
}

// The file now ends at the last whole write and says so; nothing more is
// recorded into it.
void PulseRecordingCapture::WriteFailed() {
    stream_->Halt();
    ended_ = true;
    writeFailed_ = true;
    CaptureEvent event = EventNow(CaptureEvent::Kind::DiskFull);
    event.path = scratch_->path();
    event.reason = qt_error_string(scratch_->writeError());
    Post(event);
}

void PulseRecordingCapture::ServerLost(const QString& reason) {
    if (scratch_)
        scratch_->UpdateHeader(); // nothing more may come for a while
    CaptureEvent event = EventNow(CaptureEvent::Kind::ServerLost);
    event.reason = reason;
    Post(event);
}

void PulseRecordingCapture::ServerBack(qint64 gapMs, const QByteArray& source) {
    CaptureEvent event = EventNow(CaptureEvent::Kind::ServerBack);
    event.gapMs = gapMs;
    // The chosen input was gone: the server (or PipeWire by itself) took
    // another one, which the user must hear about; by its name here, by its
    // description once the event reaches the window thread.
    if (!input_.isEmpty() && !source.isEmpty() && source != input_)
        event.otherInput = QString::fromUtf8(source);
    Post(event);
}

// Queued to this object: an event still pending when it is destroyed is
// dropped with it.
void PulseRecordingCapture::Post(const CaptureEvent& event) {
    QMetaObject::invokeMethod(
        this,
        [this, event] {
            if (event.otherInput.isEmpty()) {
                emit reported(event);
                return;
            }
            // The input taken instead, as the user knows it: asked of the
            // server on a worker, so that the window never waits for it.
            QThreadPool::globalInstance()->start([self = QPointer<PulseRecordingCapture>(this),
                                                  server = options_.server, event] {
                CaptureEvent described = event;
                for (const PulseSource& source : ListPulseSources(server)) {
                    if (source.name == event.otherInput.toUtf8() && !source.description.isEmpty())
                        described.otherInput = source.description;
                }
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, described] {
                        if (self)
                            emit self->reported(described);
                    },
                    Qt::QueuedConnection);
            });
        },
        Qt::QueuedConnection);
}
