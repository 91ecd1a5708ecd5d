/*
 * Runs a private dbus-daemon from a configuration written on the fly, and starts python3-dbusmock
 * templates against it. Start writes the configuration, launches the daemon and keeps the first
 * line it prints as the bus address. StartMock puts that address into each mock's environment, so
 * it relies on type_ and address_ set by an earlier Start. Children get EndWithParent so they
 * receive SIGTERM when the test process dies. MockMethodCalls asks a running mock over D-Bus for
 * the calls it recorded and unpacks them into variant lists.
 */
#include "platform/privatebus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDebug>
#include <QFile>
#include <QProcessEnvironment>
#include <QVariantMap>
#include <QtCore/qtestsupport_core.h>

#include <csignal>
#include <sys/prctl.h>

namespace {

// Debian's python3-dbusmock belongs to the system interpreter; a python3
// found earlier on the PATH (pyenv, a virtual environment) would not see it.
const QString kPython = QStringLiteral("/usr/bin/python3");
// Generous: a busy machine starts dbus-daemon slowly.
constexpr int kStartTimeoutMs = 60000;

} // namespace

QString PrivateBus::Start(Type type, const QString& folder, const QString& listen) {
    type_ = type;
    const QString name =
        type == Type::System ? QStringLiteral("system") : QStringLiteral("session");
    // For example, folder /tmp/t with Type::System gives /tmp/t/system-bus.conf.
    const QString config = folder + QLatin1Char('/') + name + QStringLiteral("-bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "cannot write" << config << file.errorString();
        return {};
    }
    // A system bus denies what its policy does not allow.
    file.write(QStringLiteral("<busconfig>\n"
                              "  <type>%1</type>\n"
                              "  <listen>%2</listen>\n"
                              "  <policy context=\"default\">\n"
                              "    <allow send_destination=\"*\"/>\n"
                              "    <allow own=\"*\"/>\n"
                              "    <allow receive_sender=\"*\"/>\n"
                              "  </policy>\n"
                              "</busconfig>\n")
                   .arg(name, listen.toHtmlEscaped())
                   .toUtf8());
    // The listen address was XML-escaped because it sits in element text; closing flushes the file
    // before dbus-daemon reads it.
    file.close();

    daemon_.setChildProcessModifier(EndWithParent);
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    // --nofork keeps the daemon as this QProcess's own child so state() and terminate() track it,
    // and --print-address=1 writes the address as one line to stdout.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted()) {
        qWarning() << "dbus-daemon cannot be started:" << daemon_.errorString();
        return {};
    }
    // This waits up to 60 s for a full line or the daemon's exit; a timeout and an exit both give
    // an empty result, with stderr as the reason.
    if (!QTest::qWaitFor(
            [this] { return daemon_.canReadLine() || daemon_.state() != QProcess::Running; },
            kStartTimeoutMs) ||
        daemon_.state() != QProcess::Running) {
        qWarning() << "dbus-daemon ended or gave no address:" << daemon_.readAllStandardError();
        return {};
    }
    // Only the first line is used, trimmed of its newline.
    address_ = QString::fromUtf8(daemon_.readLine().trimmed());
    return address_;
}

void PrivateBus::Stop() {
    // Returns early when the daemon never started, so the destructor can call this after a failed
    // or missing Start.
    if (daemon_.state() == QProcess::NotRunning)
        return;
    daemon_.terminate();
    daemon_.waitForFinished();
}

bool PrivateBus::StartMock(QProcess& mock, const QString& templateName) const {
    // Before any Start, type_ is Session and address_ is empty.
    const bool system = type_ == Type::System;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(system ? QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS")
                              : QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       address_);
    mock.setProcessEnvironment(environment);
    mock.setChildProcessModifier(EndWithParent);
    // The mock's stdout stays readable through `mock`, while its stderr goes straight to the
    // test's stderr.
    mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mock.start(kPython, {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                         system ? QStringLiteral("--system") : QStringLiteral("--session"),
                         QStringLiteral("--template"), templateName});
    return mock.waitForStarted();
}

void EndWithParent() {
    // Runs in the child after fork, so the kernel sends the child SIGTERM when its parent dies.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

QList<QVariantList> MockMethodCalls(const QDBusConnection& connection, const QString& service,
                                    const QString& path, const QString& method) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Mock"),
                                       QStringLiteral("GetMethodCalls"));
    call << method;
    const QDBusMessage reply = connection.call(call);
    QList<QVariantList> calls;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning() << "GetMethodCalls" << method << "got no answer:" << reply.errorMessage();
        return calls;
    }
    // a(tav): when each call came, and its arguments.
    const QDBusArgument log = reply.arguments().value(0).value<QDBusArgument>();
    log.beginArray();
    while (!log.atEnd()) {
        quint64 time = 0;
        QVariantList arguments;
        log.beginStructure();
        // The timestamp has to be read to move past it, although only the arguments are kept.
        log >> time;
        log.beginArray();
        while (!log.atEnd()) {
            QDBusVariant argument;
            log >> argument;
            QVariant value = argument.variant();
            // Dictionaries arrive as raw QDBusArgument and are turned into QVariantMap so tests
            // can compare them, while other values are kept as delivered.
            if (value.canConvert<QDBusArgument>() &&
                value.value<QDBusArgument>().currentType() == QDBusArgument::MapType) {
                QVariantMap map;
                value.value<QDBusArgument>() >> map;
                value = map;
            }
            arguments.append(value);
        }
        log.endArray();
        log.endStructure();
        calls.append(arguments);
    }
    log.endArray();
    return calls;
}
