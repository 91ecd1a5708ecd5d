#include "terminationsignals.h"

#include <QSocketNotifier>

#include <utility>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Written by the handler, read on the window thread. Both stay open and the
// handlers stay installed until the process ends: a second signal, even one
// that arrives while the program winds down, never kills it.
int gPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
} // namespace

void TerminationSignals::Install() {
    if (gPipe[0] >= 0 || pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = &TerminationSignals::Handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        sigaction(number, &action, nullptr);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    Install();
    if (gPipe[0] < 0)
        return;
    notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::DeliverPending);
}

TerminationSignals::~TerminationSignals() = default;

// Only async-signal-safe work here: one byte into the pipe.
void TerminationSignals::Handler(int signalNumber) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] ssize_t ignored = write(gPipe[1], &byte, 1);
}

void TerminationSignals::DeliverPending() {
    unsigned char byte = 0;
    while (gPipe[0] >= 0 && read(gPipe[0], &byte, 1) == 1) {
        if (!std::exchange(delivered_, true))
            emit received(byte);
    }
}
