#include "pulserecordstream.h"

#include "core/recording/downmix.h"

#include <pulse/pulseaudio.h>

namespace {

// The server's own default fragment: sound reaches the file within 25 ms, a
// stop loses no more than that, and the wake-ups cost no more CPU than parec's
// (10 ms fragments cost about 10% more).
constexpr pa_usec_t kFragmentUsec = 25 * PA_USEC_PER_MSEC;
// A server that accepts the connection but never answers must not hang the
// window for good, nor hold up the next attempt after a loss.
constexpr pa_usec_t kConnectTimeoutUsec = 5 * PA_USEC_PER_SEC;
// How often a lost server is asked again: a restarted server is heard from
// within a second, and one that stays away costs a refused connection a second.
constexpr pa_usec_t kRetryUsec = 1 * PA_USEC_PER_SEC;

constexpr char kClientName[] = "Tandix Audio Recorder";

pa_sample_spec SampleSpec(const AudioFormat& format) {
    pa_sample_spec sampleSpec{};
    sampleSpec.format = format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    sampleSpec.rate = static_cast<uint32_t>(format.samplesPerSecond);
    sampleSpec.channels = static_cast<uint8_t>(format.channels);
    return sampleSpec;
}

} // namespace

PulseRecordStream::PulseRecordStream(const QByteArray& server, const AudioFormat& format, Sink sink,
                                     const QByteArray& source, int fragmentBytes)
    : server_(server), source_(source), fragmentBytes_(fragmentBytes), format_(format),
      captureFormat_(CaptureFormat(format)), downmix_(format), sink_(std::move(sink)) {
}

PulseRecordStream::~PulseRecordStream() {
    Release();
}

void PulseRecordStream::Stop() {
    Release();
}

void PulseRecordStream::SetRecovery(Recovery recovery) {
    recovery_ = std::move(recovery);
}

bool PulseRecordStream::Start(QString* error) {
    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_) {
        *error = QStringLiteral("cannot create the audio thread");
        return false;
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), kClientName);
    pa_context_set_state_callback(context_, &PulseRecordStream::OnContextState, this);
    if (pa_context_connect(context_, server_.isEmpty() ? nullptr : server_.constData(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        *error = QString::fromUtf8(pa_strerror(pa_context_errno(context_)));
        Release();
        return false;
    }
    pa_threaded_mainloop_lock(mainloop_);
    if (pa_threaded_mainloop_start(mainloop_) < 0) {
        pa_threaded_mainloop_unlock(mainloop_);
        *error = QStringLiteral("cannot start the audio thread");
        Release();
        return false;
    }
    const bool ready = WaitUntilReady(error);
    started_ = ready;
    pa_threaded_mainloop_unlock(mainloop_);
    if (!ready)
        Release();
    return ready;
}

// Called with the mainloop locked and the context ready: a record stream in
// the capture's format from `source`, connected; false when it cannot even be
// asked for.
bool PulseRecordStream::ConnectStream(const QByteArray& source) {
    const pa_sample_spec sampleSpec = SampleSpec(captureFormat_);
    stream_ = pa_stream_new(context_, "Recording", &sampleSpec, nullptr);
    if (!stream_)
        return false;
    downmix_.Restart();
    pa_stream_set_state_callback(stream_, &PulseRecordStream::OnStreamState, this);
    pa_stream_set_read_callback(stream_, &PulseRecordStream::OnReadable, this);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    // The caller's fragment is of its own format: as long in time.
    attr.fragsize = fragmentBytes_ > 0
                        ? static_cast<uint32_t>(fragmentBytes_ / format_.bytesPerFrame() *
                                                captureFormat_.bytesPerFrame())
                        : static_cast<uint32_t>(pa_usec_to_bytes(kFragmentUsec, &sampleSpec));
    // Without a source name the stream records from the server's default
    // source and follows it when the user picks another one.
    return pa_stream_connect_record(stream_, source.isEmpty() ? nullptr : source.constData(), &attr,
                                    PA_STREAM_ADJUST_LATENCY) == 0;
}

// Called with the mainloop locked once a lost server answers again. A server
// that has come back without the chosen source (a restart that did not load
// its module) would refuse it on every try: the default source it has is
// recorded instead.
void PulseRecordStream::Reconnect() {
    if (source_.isEmpty()) {
        ConnectStream({});
        return;
    }
    if (pa_operation* op = pa_context_get_source_info_by_name(
            context_, source_.constData(), &PulseRecordStream::OnChosenSource, this))
        pa_operation_unref(op);
}

// Called with the mainloop locked: connects the stream and waits until both
// the context and the stream are ready, one of them fails, or time runs out.
bool PulseRecordStream::WaitUntilReady(QString* error) {
    timedOut_ = false;
    pa_time_event* timer = pa_context_rttime_new(context_, pa_rtclock_now() + kConnectTimeoutUsec,
                                                 &PulseRecordStream::OnTimeout, this);
    const bool& timedOut = timedOut_;

    while (pa_context_get_state(context_) != PA_CONTEXT_READY) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) || timedOut)
            break;
        pa_threaded_mainloop_wait(mainloop_);
    }
    if (pa_context_get_state(context_) == PA_CONTEXT_READY && ConnectStream(source_)) {
        while (pa_stream_get_state(stream_) == PA_STREAM_CREATING && !timedOut &&
               PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
            pa_threaded_mainloop_wait(mainloop_);
    }
    pa_threaded_mainloop_get_api(mainloop_)->time_free(timer);

    if (stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY)
        return true;
    if (timedOut)
        *error = QStringLiteral("the audio server does not answer");
    else
        *error = QString::fromUtf8(pa_strerror(pa_context_errno(context_)));
    return false;
}

void PulseRecordStream::SetCorked(bool corked) {
    if (!mainloop_)
        return;
    pa_threaded_mainloop_lock(mainloop_);
    if (corked != corked_) {
        corked_ = corked;
        if (halted_) {
            // nothing flows any more
        } else if (lost_) {
            // The retry timer goes on ticking but tries nothing while corked;
            // corked time is not part of the gap.
            const pa_usec_t now = pa_rtclock_now();
            if (corked) {
                gapUsec_ += now - gapStartUsec_;
                Disconnect();
            } else {
                gapStartUsec_ = now;
            }
        } else if (stream_) {
            if (pa_operation* op = pa_stream_cork(stream_, corked ? 1 : 0,
                                                  &PulseRecordStream::OnOperationDone, this)) {
                while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && !failed_ && !lost_)
                    pa_threaded_mainloop_wait(mainloop_);
                pa_operation_unref(op);
            }
        }
    }
    pa_threaded_mainloop_unlock(mainloop_);
}

// Called from within the sink, so with the mainloop locked.
void PulseRecordStream::Halt() {
    if (halted_)
        return;
    halted_ = true;
    StopRetrying();
    // The server stops sending; the stream itself goes when this object does.
    if (stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY) {
        if (pa_operation* op = pa_stream_cork(stream_, 1, nullptr, nullptr))
            pa_operation_unref(op);
    }
}

void PulseRecordStream::ReadAvailable() {
    const bool converting = captureFormat_ != format_;
    while (pa_stream_readable_size(stream_) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream_, &data, &bytes) < 0 || bytes == 0)
            return;
        // Null data is a hole in the stream: nothing was captured.
        if (!data) {
            if (converting)
                downmix_.Skip(static_cast<qint64>(bytes));
        } else if (!halted_) {
            if (lost_) {
                lost_ = false;
                StopRetrying();
                const pa_usec_t gap = gapUsec_ + (pa_rtclock_now() - gapStartUsec_);
                if (recovery_.back) {
                    const char* source = pa_stream_get_device_name(stream_);
                    recovery_.back(static_cast<qint64>(gap / PA_USEC_PER_MSEC),
                                   QByteArray(source ? source : ""));
                }
            }
            if (!converting) {
                sink_(data, static_cast<qint64>(bytes));
            } else if (const QByteArrayView sound = downmix_.Take(data, static_cast<qint64>(bytes));
                       !sound.isEmpty()) {
                sink_(sound.data(), sound.size());
            }
        }
        pa_stream_drop(stream_);
    }
}

// Called with the mainloop locked when the context or the stream stops working.
void PulseRecordStream::ConnectionFailed() {
    if (halted_)
        return;
    if (!started_ || !recovery_.lost) {
        failed_ = true;
        return;
    }
    if (lost_)
        return; // an attempt that came to nothing: the next tick makes another
    lost_ = true;
    gapUsec_ = 0;
    gapStartUsec_ = pa_rtclock_now();
    // The dead connection is dropped by the first tick, outside its own callbacks.
    RetryIn(kRetryUsec);
    recovery_.lost(QString::fromUtf8(pa_strerror(pa_context_errno(context_))));
}

// One tick of the retry timer, on the audio thread: a new attempt unless one
// is under way or the stream is waiting for its first sound.
void PulseRecordStream::Retry() {
    if (!lost_ || halted_) {
        StopRetrying();
        return;
    }
    if (!corked_) {
        const bool ready = stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
        const bool underWay = context_ && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) &&
                              (!stream_ || PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) &&
                              pa_rtclock_now() - attemptStartUsec_ < kConnectTimeoutUsec;
        if (!ready && !underWay) {
            Disconnect();
            Connect();
        }
    }
    RetryIn(kRetryUsec);
}

void PulseRecordStream::RetryIn(quint64 usec) {
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), usec);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop_);
    if (retryTimer_)
        api->time_restart(retryTimer_, &when);
    else
        retryTimer_ = api->time_new(api, &when, &PulseRecordStream::OnRetry, this);
}

void PulseRecordStream::StopRetrying() {
    if (retryTimer_) {
        pa_threaded_mainloop_get_api(mainloop_)->time_free(retryTimer_);
        retryTimer_ = nullptr;
    }
}

// Starts connecting without waiting: the state callbacks carry it on, and a
// refusal leaves the context failed for the next tick to replace.
void PulseRecordStream::Connect() {
    attemptStartUsec_ = pa_rtclock_now();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), kClientName);
    if (!context_)
        return;
    pa_context_set_state_callback(context_, &PulseRecordStream::OnContextState, this);
    pa_context_connect(context_, server_.isEmpty() ? nullptr : server_.constData(),
                       PA_CONTEXT_NOAUTOSPAWN, nullptr);
}

void PulseRecordStream::Disconnect() {
    if (stream_) {
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
}

void PulseRecordStream::Release() {
    if (!mainloop_)
        return;
    pa_threaded_mainloop_lock(mainloop_);
    StopRetrying();
    if (stream_ && !lost_ && pa_stream_get_state(stream_) == PA_STREAM_READY)
        ReadAvailable();
    Disconnect();
    pa_threaded_mainloop_unlock(mainloop_);
    pa_threaded_mainloop_stop(mainloop_);
    pa_threaded_mainloop_free(mainloop_);
    mainloop_ = nullptr;
}

void PulseRecordStream::OnContextState(pa_context* context, void* self) {
    auto* recordStream = static_cast<PulseRecordStream*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (!PA_CONTEXT_IS_GOOD(state))
        recordStream->ConnectionFailed();
    else if (state == PA_CONTEXT_READY && recordStream->lost_ && !recordStream->stream_)
        recordStream->Reconnect(); // a stream that fails shows it in its state
    pa_threaded_mainloop_signal(recordStream->mainloop_, 0);
}

void PulseRecordStream::OnStreamState(pa_stream* stream, void* self) {
    auto* recordStream = static_cast<PulseRecordStream*>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        recordStream->ConnectionFailed();
    pa_threaded_mainloop_signal(recordStream->mainloop_, 0);
}

void PulseRecordStream::OnReadable(pa_stream*, size_t, void* self) {
    static_cast<PulseRecordStream*>(self)->ReadAvailable();
}

void PulseRecordStream::OnTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                  void* self) {
    auto* recordStream = static_cast<PulseRecordStream*>(self);
    recordStream->timedOut_ = true;
    pa_threaded_mainloop_signal(recordStream->mainloop_, 0);
}

void PulseRecordStream::OnRetry(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                void* self) {
    static_cast<PulseRecordStream*>(self)->Retry();
}

// Called once with the chosen source, then once more at the end of the
// answer; or once with none, when the server does not have it.
void PulseRecordStream::OnChosenSource(pa_context* context, const pa_source_info* info, int eol,
                                       void* self) {
    auto* recordStream = static_cast<PulseRecordStream*>(self);
    if (eol > 0 || context != recordStream->context_ || !recordStream->lost_ ||
        recordStream->stream_ || pa_context_get_state(context) != PA_CONTEXT_READY)
        return;
    recordStream->ConnectStream(info ? recordStream->source_ : QByteArray());
}

void PulseRecordStream::OnOperationDone(pa_stream*, int, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseRecordStream*>(self)->mainloop_, 0);
}
