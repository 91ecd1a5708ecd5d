/*
 * Self-pipe: the signal handler writes the signal number as one byte into a non-blocking pipe, and
 * a QSocketNotifier on its read end makes Read emit received on the window thread. gPipe is global
 * because the static handler cannot reach an instance.
 */
#include "terminationsignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int gPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // Without the pipe no handler is installed, so the signals keep their default action.
    if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Read);
    struct sigaction action {};
    action.sa_handler = &TerminationSignals::Handler;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by these signals resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // Defaults come back before the pipe closes, so a late signal never writes to a closed
    // descriptor.
    for (int number : kSignals)
        signal(number, SIG_DFL);
    if (gPipe[0] >= 0) {
        close(gPipe[0]);
        close(gPipe[1]);
        gPipe[0] = gPipe[1] = -1;
    }
}

// Only async-signal-safe work here: one byte into the pipe.
void TerminationSignals::Handler(int signalNumber) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] ssize_t ignored = write(gPipe[1], &byte, 1);
}

void TerminationSignals::Read() {
    unsigned char byte = 0;
    // The non-blocking read drains every waiting byte, then fails and ends the loop.
    while (read(gPipe[0], &byte, 1) == 1)
        emit received(byte);
}
