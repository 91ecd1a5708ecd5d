#pragma once

#include "core/recording/audioformat.h"
#include "core/recording/downmixstream.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_source_info;
struct pa_mainloop_api;
struct pa_time_event;
struct timeval;

// One record stream from a source of the audio server, in a fixed format.
// Sound is handed to the sink on the audio thread as it arrives. The server
// is asked for 16-bit stereo, which is mixed down here for a mono or 8-bit
// format, so that mono is the average of the channels on every server.
class PulseRecordStream {
  public:
    // Called on the audio thread, never at the same time as a call of this class.
    using Sink = std::function<void(const void* data, qint64 bytes)>;

    // What a stream that outlives its server reports; called where the sink is.
    struct Recovery {
        // The server is gone, in the system's words; it is tried again every
        // second while the stream is not corked.
        std::function<void(const QString& reason)> lost;
        // Sound flows again, after `gapMs` in which none could be recorded
        // (corked time left out), from the source the server names `source`:
        // another one than chosen when the server no longer has that one.
        std::function<void(qint64 gapMs, const QByteArray& source)> back;
    };

    // `server` empty: the server that libpulse finds by itself. `source`
    // empty: the server's default source, followed when the user changes it.
    // `fragmentBytes`, of sound in `format`; 0: 25 ms.
    PulseRecordStream(const QByteArray& server, const AudioFormat& format, Sink sink,
                      const QByteArray& source = {}, int fragmentBytes = 0);
    ~PulseRecordStream(); // stops
    PulseRecordStream(const PulseRecordStream&) = delete;
    PulseRecordStream& operator=(const PulseRecordStream&) = delete;

    // Before Start: a lost server no longer ends the stream; the same
    // source is recorded again, into the same sink, once the server is back,
    // or its default source when the server no longer has that one.
    void SetRecovery(Recovery recovery);
    // Connects and starts the stream; false with a reason when it cannot.
    // Blocks until the server answers, or for at most 5 s.
    bool Start(QString* error);
    // Corked, the server delivers nothing and keeps nothing for later, and a
    // lost server is not tried again.
    void SetCorked(bool corked);
    // Takes what is still readable, then disconnects. The sink may be called
    // meanwhile, on this thread, while the stream still exists.
    void Stop();
    // Called from within the sink: no more sound is taken, for good.
    void Halt();

  private:
    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnReadable(pa_stream* stream, size_t bytes, void* self);
    static void OnOperationDone(pa_stream* stream, int success, void* self);
    static void OnChosenSource(pa_context* context, const pa_source_info* info, int eol,
                               void* self);
    static void OnTimeout(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when,
                          void* self);
    static void OnRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when,
                        void* self);
    bool ConnectStream(const QByteArray& source);
    void Reconnect();
    void ReadAvailable();
    bool WaitUntilReady(QString* error);
    void ConnectionFailed();
    void Retry();
    void RetryIn(quint64 usec);
    void StopRetrying();
    void Connect();
    void Disconnect();
    void Release();

    QByteArray server_;
    QByteArray source_;
    int fragmentBytes_;
    AudioFormat format_;
    AudioFormat captureFormat_; // what the server is asked for
    DownmixStream downmix_;     // used when the two differ
    Sink sink_;
    Recovery recovery_;
    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::atomic<bool> failed_ = false;
    // Guarded by the mainloop lock from here on.
    bool timedOut_ = false;
    bool started_ = false;
    bool corked_ = false;
    bool halted_ = false;
    bool lost_ = false; // from the loss until sound flows again
    pa_time_event* retryTimer_ = nullptr;
    quint64 attemptStartUsec_ = 0; // monotonic, when the current attempt began
    quint64 gapStartUsec_ = 0;     // monotonic, when the uncorked part of the gap began
    quint64 gapUsec_ = 0;          // of the gap, spent uncorked before gapStartUsec_
};
