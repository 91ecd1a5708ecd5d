// Plays one address with the program's stream player until killed, for
// stream_start.sh, which times the sound's arrival at the sink. Prints the
// monotonic clock (seconds) at the moment Play is called, the clock that
// Python's time.monotonic() reads.
//   bench_stream_start ADDRESS [--at-once]
// By default GStreamer is set up first and Play comes after, as when the
// user presses Go in a window that has been open a while; --at-once plays
// straight after start-up, as a scheduled start does.
#include "platform/linux/playback/gststreamplayer.h"

#include <gst/gst.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// How often to look whether the worker has set GStreamer up.
constexpr int kReadyPollMs = 10;
// Quiet time after set-up, so that nothing else still loads when Go comes.
constexpr int kSettleMs = 500;

void PlayNow(GstStreamPlayer& player, const QString& address) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("play %.6f\n", std::chrono::duration<double>(now).count());
    std::fflush(stdout);
    player.Play(address);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ADDRESS [--at-once]\n", argv[0]);
        return 2;
    }
    const QString address = QString::fromLocal8Bit(argv[1]);
    const bool atOnce = argc > 2 && std::strcmp(argv[2], "--at-once") == 0;

    GstStreamPlayer player;
    QObject::connect(&player, &StreamPlayer::failed, [](const QString&, const QString& reason) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(reason));
        QCoreApplication::exit(1);
    });
    if (atOnce) {
        PlayNow(player, address);
        return app.exec();
    }
    player.Prepare();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!gst_is_initialized())
            return;
        poll.stop();
        QTimer::singleShot(kSettleMs, [&] { PlayNow(player, address); });
    });
    poll.start(kReadyPollMs);
    return app.exec();
}
