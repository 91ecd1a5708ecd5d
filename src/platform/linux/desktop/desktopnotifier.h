#pragma once

#include "platform/notifier.h"

#include <QString>

#include <functional>

// Notifications through the desktop's notification server
// (org.freedesktop.Notifications on the session bus). Where the desktop does
// not take one, because there is no session bus or no server answers, the
// notification becomes a line "summary: body" on stderr instead.
//
// Notify waits for the server's answer, at most kAnswerTimeoutMs: a
// notification ends an unattended command-line run, and the program must not
// quit before the server has it, nor stay on long when nobody answers.
class DesktopNotifier : public Notifier {
  public:
    // Writes one line, without its line break.
    using LineWriter = std::function<void(const QString& line)>;

    static constexpr int kAnswerTimeoutMs = 3000;

    // On the environment's session bus, never one that would be launched for
    // it (see SessionBusAddress). An empty `writeLine` writes to stderr.
    explicit DesktopNotifier(LineWriter writeLine = {});
    // On the bus at `sessionBus`; empty: there is none.
    DesktopNotifier(QString sessionBus, LineWriter writeLine);
    ~DesktopNotifier() override;

    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    void Notify(const QString& summary, const QString& body, bool failure) override;

  private:
    bool SendToDesktop(const QString& summary, const QString& body, bool failure);

    QString sessionBus_;
    LineWriter writeLine_;
    QString busConnection_; // the name of our connection; empty until connected
};
