#include "logindsleepinhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <atomic>

#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kWho = QStringLiteral("Tandix Audio Recorder");

// A machine without logind says so once; every recording after that would
// only repeat it.
void WarnOnce(const QString& reason) {
    static std::atomic_bool warned = false;
    if (!warned.exchange(true)) {
        qWarning().noquote() << "Sleep cannot be held off while recording:" << reason;
    }
}

} // namespace

LogindSleepInhibitor::LogindSleepInhibitor(QObject* parent) : QObject(parent) {
}

// Pending watchers go with their parent, so a late answer reaches no one and
// Qt drops it with its descriptor.
LogindSleepInhibitor::~LogindSleepInhibitor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void LogindSleepInhibitor::Hold(const QString& reason) {
    if (wanted_) {
        return;
    }
    wanted_ = true;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        const QString error = bus.lastError().message();
        WarnOnce(error.isEmpty() ? QStringLiteral("no system bus") : error);
        return;
    }
    QDBusMessage inhibit =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("sleep") << kWho << reason << QStringLiteral("block");
    current_ = new QDBusPendingCallWatcher(bus.asyncCall(inhibit), this);
    connect(current_, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* watcher) { Answered(watcher); });
}

void LogindSleepInhibitor::Release() {
    wanted_ = false;
    current_ = nullptr;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void LogindSleepInhibitor::Answered(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    const bool kept = watcher == current_;
    if (kept) {
        current_ = nullptr;
    }
    QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
    if (reply.isError()) {
        WarnOnce(reply.error().message());
        return;
    }
    // Taken out of the reply so that no copy of it keeps the lock alive.
    const int fd = reply.value().takeFileDescriptor();
    if (fd < 0) {
        return;
    }
    if (kept) {
        fd_ = fd;
    } else {
        ::close(fd);
    }
}
