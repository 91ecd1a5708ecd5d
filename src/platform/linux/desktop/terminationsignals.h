#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (logout, shutdown, Ctrl+C) into a Qt
// signal on the window thread, so the program can end the normal way.
class TerminationSignals : public QObject {
    Q_OBJECT

  public:
    // Catches the signals from here on, for the rest of the process: call it
    // first in main(), before any slow work. A signal that arrives before an
    // object exists waits for it.
    static void Install();

    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Delivers a signal that arrived while no event loop ran.
    void DeliverPending();

  signals:
    // Once, for the first signal; later ones change nothing.
    void received(int signalNumber);

  private:
    static void Handler(int signalNumber);

    QSocketNotifier* notifier_ = nullptr;
    bool delivered_ = false;
};
