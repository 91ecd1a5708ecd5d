#pragma once

#include "audioformat.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_mainloop_api;
struct pa_time_event;
struct timeval;

// One record stream from a source of the audio server, in a fixed format.
// Sound is handed to the sink on the audio thread as it arrives.
class PulseCapture {
  public:
    // Called on the audio thread, never at the same time as a call of this class.
    using Sink = std::function<void(const void* data, qint64 bytes)>;

    // `server` empty: the server that libpulse finds by itself. `source`
    // empty: the server's default source, followed when the user changes it.
    // `fragmentBytes` 0: 25 ms.
    PulseCapture(const QByteArray& server, const AudioFormat& format, Sink sink,
                 const QByteArray& source = {}, int fragmentBytes = 0);
    ~PulseCapture(); // takes what is still readable, then disconnects
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    // Connects and starts the stream; false with a reason when it cannot.
    bool Start(QString* error);
    // Corked, the server delivers nothing and keeps nothing for later.
    void SetCorked(bool corked);
    // The connection or the stream has failed since Start (server lost).
    bool failed() const { return failed_; }

  private:
    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnReadable(pa_stream* stream, size_t bytes, void* self);
    static void OnOperationDone(pa_stream* stream, int success, void* self);
    static void OnTimeout(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when,
                          void* self);
    void ReadAvailable();
    bool WaitUntilReady(QString* error);
    void Release();

    QByteArray server_;
    QByteArray source_;
    int fragmentBytes_;
    AudioFormat format_;
    Sink sink_;
    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::atomic<bool> failed_ = false;
    bool timedOut_ = false; // guarded by the mainloop lock
};
