/*
 * Records one stream from the audio server on libpulse's threaded main loop, handing raw chunks to
 * the sink on the audio thread. Start creates the loop and the context, starts connecting, then
 * holds the loop lock while WaitUntilReady waits on signals from the callbacks, first for the
 * context and then for the stream it creates, bounded by a 5 s timer. The callbacks only set
 * failed_ or timedOut_ and signal; every wait checks the states again. Release drains what is
 * readable and tears down under the lock; the destructor and each failed Start path call it.
 */
#include "pulsecapture.h"

#include <pulse/pulseaudio.h>

namespace {

// The server's own default fragment: sound reaches the file within 25 ms, a
// stop loses no more than that, and the wake-ups cost no more CPU than parec's
// (10 ms fragments cost about 10% more).
constexpr pa_usec_t kFragmentUsec = 25 * PA_USEC_PER_MSEC;
// A server that accepts the connection but never answers must not hang the
// window for good.
constexpr pa_usec_t kConnectTimeoutUsec = 5 * PA_USEC_PER_SEC;

// 8 bits become unsigned 8-bit samples; any other width becomes signed 16-bit little endian.
pa_sample_spec SampleSpec(const AudioFormat& format) {
    pa_sample_spec sampleSpec{};
    sampleSpec.format = format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    sampleSpec.rate = static_cast<uint32_t>(format.samplesPerSecond);
    sampleSpec.channels = static_cast<uint8_t>(format.channels);
    return sampleSpec;
}

} // namespace

PulseCapture::PulseCapture(const QByteArray& server, const AudioFormat& format, Sink sink,
                           const QByteArray& source, int fragmentBytes)
    : server_(server), source_(source), fragmentBytes_(fragmentBytes), format_(format),
      sink_(std::move(sink)) {
}

PulseCapture::~PulseCapture() {
    Release();
}

bool PulseCapture::Start(QString* error) {
    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_) {
        *error = QStringLiteral("cannot create the audio thread");
        return false;
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Tandix Audio Recorder");
    pa_context_set_state_callback(context_, &PulseCapture::OnContextState, this);
    // With NOAUTOSPAWN a missing server is not started on demand: the connection fails instead.
    if (pa_context_connect(context_, server_.isEmpty() ? nullptr : server_.constData(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        *error = QString::fromUtf8(pa_strerror(pa_context_errno(context_)));
        Release();
        return false;
    }
    // The lock is taken before the thread starts, so no callback can signal before WaitUntilReady
    // waits; waiting releases the lock meanwhile.
    pa_threaded_mainloop_lock(mainloop_);
    if (pa_threaded_mainloop_start(mainloop_) < 0) {
        pa_threaded_mainloop_unlock(mainloop_);
        *error = QStringLiteral("cannot start the audio thread");
        Release();
        return false;
    }
    const bool ready = WaitUntilReady(error);
    pa_threaded_mainloop_unlock(mainloop_);
    // Release takes the lock itself, so it is called only after unlocking.
    if (!ready)
        Release();
    return ready;
}

// Called with the mainloop locked: connects the stream and waits until both
// the context and the stream are ready, one of them fails, or time runs out.
bool PulseCapture::WaitUntilReady(QString* error) {
    // Cleared so that a timeout left from an earlier wait does not end this one at once.
    timedOut_ = false;
    pa_time_event* timer = pa_context_rttime_new(context_, pa_rtclock_now() + kConnectTimeoutUsec,
                                                 &PulseCapture::OnTimeout, this);
    // Read through a reference, so each pass sees what OnTimeout set while the wait let go of the
    // lock.
    const bool& timedOut = timedOut_;

    while (pa_context_get_state(context_) != PA_CONTEXT_READY) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) || timedOut)
            break;
        pa_threaded_mainloop_wait(mainloop_);
    }
    if (pa_context_get_state(context_) == PA_CONTEXT_READY) {
        const pa_sample_spec sampleSpec = SampleSpec(format_);
        stream_ = pa_stream_new(context_, "Recording", &sampleSpec, nullptr);
        if (stream_) {
            pa_stream_set_state_callback(stream_, &PulseCapture::OnStreamState, this);
            pa_stream_set_read_callback(stream_, &PulseCapture::OnReadable, this);
            pa_buffer_attr attr;
            attr.maxlength = static_cast<uint32_t>(-1);
            attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
            // The server chooses every length but the fragment; 25 ms of 44100 Hz 16-bit stereo (4
            // bytes a frame) rounds down to 1102 frames, 4408 bytes.
            attr.fragsize =
                fragmentBytes_ > 0
                    ? static_cast<uint32_t>(fragmentBytes_)
                    : static_cast<uint32_t>(pa_usec_to_bytes(kFragmentUsec, &sampleSpec));
            // Without a source name the stream records from the server's
            // default source and follows it when the user picks another one.
            if (pa_stream_connect_record(stream_, source_.isEmpty() ? nullptr : source_.constData(),
                                         &attr, PA_STREAM_ADJUST_LATENCY) == 0) {
                // Only CREATING is waited out: READY and a failed state both end the wait.
                while (pa_stream_get_state(stream_) == PA_STREAM_CREATING && !timedOut &&
                       PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
                    pa_threaded_mainloop_wait(mainloop_);
            }
        }
    }
    // Freed on every path before returning, so OnTimeout cannot fire during later use.
    pa_threaded_mainloop_get_api(mainloop_)->time_free(timer);

    if (stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY)
        return true;
    // A timeout wins over the context's error, which may say nothing then.
    if (timedOut)
        *error = QStringLiteral("the audio server does not answer");
    else
        *error = QString::fromUtf8(pa_strerror(pa_context_errno(context_)));
    return false;
}

void PulseCapture::SetCorked(bool corked) {
    if (!stream_)
        return;
    pa_threaded_mainloop_lock(mainloop_);
    // Corking is asynchronous; OnOperationDone signals its end, and failed_ also ends the wait,
    // since a lost server may never answer.
    if (pa_operation* op =
            pa_stream_cork(stream_, corked ? 1 : 0, &PulseCapture::OnOperationDone, this)) {
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && !failed_)
            pa_threaded_mainloop_wait(mainloop_);
        pa_operation_unref(op);
    }
    pa_threaded_mainloop_unlock(mainloop_);
}

void PulseCapture::ReadAvailable() {
    // One callback can find several fragments; each peek is matched by a drop.
    while (pa_stream_readable_size(stream_) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream_, &data, &bytes) < 0 || bytes == 0)
            return;
        if (data) // null data is a hole in the stream: nothing was captured
            sink_(data, static_cast<qint64>(bytes));
        // Dropped for a hole too, or the same hole would be peeked again.
        pa_stream_drop(stream_);
    }
}

void PulseCapture::Release() {
    if (mainloop_)
        pa_threaded_mainloop_lock(mainloop_);
    // Only a READY stream is drained; the sink is then called on the thread running Release.
    if (stream_) {
        if (pa_stream_get_state(stream_) == PA_STREAM_READY)
            ReadAvailable();
        // Callbacks are cleared before disconnecting, so none reaches this object while or after
        // it goes.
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
        // Both pointers are nulled, so a second call, such as the destructor's after a failed
        // Start, does nothing more.
        context_ = nullptr;
    }
    if (mainloop_) {
        // Unlocked first: stopping waits for the audio thread, which could not finish while this
        // thread held the lock.
        pa_threaded_mainloop_unlock(mainloop_);
        pa_threaded_mainloop_stop(mainloop_);
        pa_threaded_mainloop_free(mainloop_);
        mainloop_ = nullptr;
    }
}

void PulseCapture::OnContextState(pa_context* context, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
        capture->failed_ = true;
    pa_threaded_mainloop_signal(capture->mainloop_, 0);
}

void PulseCapture::OnStreamState(pa_stream* stream, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        capture->failed_ = true;
    pa_threaded_mainloop_signal(capture->mainloop_, 0);
}

void PulseCapture::OnReadable(pa_stream*, size_t, void* self) {
    static_cast<PulseCapture*>(self)->ReadAvailable();
}

void PulseCapture::OnTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    capture->timedOut_ = true;
    pa_threaded_mainloop_signal(capture->mainloop_, 0);
}

void PulseCapture::OnOperationDone(pa_stream*, int, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseCapture*>(self)->mainloop_, 0);
}
