#pragma once

#include <QDBusConnection>
#include <QList>
#include <QProcess>
#include <QString>
#include <QVariantList>

// A dbus-daemon of the test's own, so that nothing reaches the machine's
// buses. Its configuration has no service folders: nothing on it starts a
// real service in place of the stand-ins the test puts there.
class PrivateBus {
  public:
    enum class Type { Session, System };

    PrivateBus() = default;
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    ~PrivateBus() { Stop(); }

    // Writes `folder`/session-bus.conf or system-bus.conf, which listens on
    // `listen` (a D-Bus listen address), and starts dbus-daemon with it.
    // Gives the address the daemon prints; empty, with a warning that says
    // why, when it does not start.
    QString Start(Type type, const QString& folder, const QString& listen);
    void Stop();

    // Starts python3-dbusmock's `templateName` stand-in on this bus as
    // `mock`; false when python3 does not start. Whether the stand-in is on
    // the bus yet is for the caller to see.
    bool StartMock(QProcess& mock, const QString& templateName) const;

  private:
    QProcess daemon_;
    Type type_ = Type::Session;
    QString address_;
};

// For QProcess::setChildProcessModifier: the child ends with the test even
// when the test crashes.
void EndWithParent();

// The arguments of each `method` call a python3-dbusmock stand-in took,
// oldest first; a map as a QVariantMap. Empty, with a warning, when the
// stand-in does not answer.
QList<QVariantList> MockMethodCalls(const QDBusConnection& connection, const QString& service,
                                    const QString& path, const QString& method);
