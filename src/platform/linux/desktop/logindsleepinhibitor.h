#pragma once

#include "core/system/sleepinhibitor.h"

#include <QObject>

class QDBusPendingCallWatcher;

// Holds off sleep with a "sleep" inhibitor lock from systemd-logind on the
// system bus. logind answers with a file descriptor: the lock lasts while it
// is open. The call is asynchronous so that the window never waits on the
// bus; when there is no logind, recording goes on and a single note on stderr
// says why sleep is not held off.
class LogindSleepInhibitor : public QObject, public SleepInhibitor {
    Q_OBJECT

  public:
    // On the system bus (DBUS_SYSTEM_BUS_ADDRESS when set).
    explicit LogindSleepInhibitor(QObject* parent = nullptr);
    ~LogindSleepInhibitor() override;

    void Hold(const QString& reason) override;
    void Release() override;

    // True while logind's lock is in hand.
    bool holding() const { return fd_ >= 0; }

  private:
    void Answered(QDBusPendingCallWatcher* watcher);

    bool wanted_ = false;
    // The call whose answer is kept; answers to calls made before a Release
    // are closed as they arrive.
    QDBusPendingCallWatcher* current_ = nullptr;
    int fd_ = -1;
};
