/*
 * Lists the audio server's sources through a throwaway context on a private, non-threaded main
 * loop that the calling thread runs by hand. Query connects, sends one request and pumps the loop
 * until the caller's `done` test passes, the context fails or 3 s pass, then tears everything down
 * on every path. OnSource fills a Listing owned by ListPulseSources, which returns the list only
 * when the answer came in whole.
 */
#include "pulsesources.h"

#include <pulse/pulseaudio.h>

#include <QElapsedTimer>

#include <functional>

namespace {

// A server that accepts the connection but never answers must not hang the
// window for good.
constexpr qint64 kTimeoutMs = 3000;

struct Listing {
    QList<PulseSource> sources;
    bool done = false;
};

void OnSource(pa_context*, const pa_source_info* info, int last, void* data) {
    auto* listing = static_cast<Listing*>(data);
    // Any nonzero `last`, or a call without info, ends the listing; `done` then stops Query's
    // loop.
    if (last || !info) {
        listing->done = true;
        return;
    }
    listing->sources.append({QByteArray(info->name), QString::fromUtf8(info->description),
                             info->monitor_of_sink != PA_INVALID_INDEX});
}

// Connects to the server, starts one query and runs a private main loop until
// `done` says the answer is in, the connection fails or time runs out.
void Query(const QByteArray& server, const std::function<pa_operation*(pa_context*)>& start,
           const std::function<bool()>& done) {
    pa_mainloop* mainloop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(mainloop), "Tandix Audio Recorder");
    QElapsedTimer clock;
    clock.start();
    auto runUntil = [&](auto finished) {
        while (!finished() && PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) &&
               clock.elapsed() < kTimeoutMs) {
            // The time left becomes the poll timeout in microseconds, so no wait runs past the
            // deadline: 1200 ms left gives 1,200,000.
            const qint64 left = kTimeoutMs - clock.elapsed();
            if (pa_mainloop_prepare(mainloop, static_cast<int>(left * 1000)) < 0 ||
                pa_mainloop_poll(mainloop) < 0 || pa_mainloop_dispatch(mainloop) < 0)
                break;
        }
    };
    if (pa_context_connect(context, server.isEmpty() ? nullptr : server.constData(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) == 0) {
        runUntil([&] { return pa_context_get_state(context) == PA_CONTEXT_READY; });
        if (pa_context_get_state(context) == PA_CONTEXT_READY) {
            // A null operation means the request could not be sent: nothing is run and `done`
            // stays false.
            if (pa_operation* op = start(context)) {
                runUntil(done);
                pa_operation_unref(op);
            }
        }
    }
    // Reached on every path, also when connecting was refused at once.
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(mainloop);
}

} // namespace

QList<PulseSource> ListPulseSources(const QByteArray& server) {
    Listing listing;
    Query(
        server,
        [&](pa_context* context) {
            return pa_context_get_source_info_list(context, &OnSource, &listing);
        },
        [&] { return listing.done; });
    // A listing cut short by a timeout or a failure is not handed out in part.
    return listing.done ? listing.sources : QList<PulseSource>();
}
