// Desktop notifications over a private session bus, with python3-dbusmock's
// stand-in notification server on it; and the line on stderr where the
// desktop does not take them.
#include "platform/linux/desktopnotifier.h"
#include "platform/linux/sessionbus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <csignal>
#include <sys/prctl.h>

namespace {

// Debian's python3-dbusmock belongs to the system interpreter; a python3
// found earlier on the PATH (pyenv, a virtual environment) would not see it.
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// Generous: starting Python on a busy machine takes seconds.
constexpr int kStartTimeoutMs = 60000;

// The bus and the stand-in end with the test even when it crashes.
void EndWithParent() {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// Starts a session bus in `folder` and gives its address; empty when it
// does not start. It has no service folders: nothing on it starts the
// machine's real notification server.
QString StartBus(QProcess& bus, const QString& folder) {
    const QString config = folder + QStringLiteral("/session-bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral("<busconfig>\n"
                              "  <type>session</type>\n"
                              "  <listen>unix:dir=%1</listen>\n"
                              "  <policy context=\"default\">\n"
                              "    <allow send_destination=\"*\"/>\n"
                              "    <allow own=\"*\"/>\n"
                              "    <allow receive_sender=\"*\"/>\n"
                              "  </policy>\n"
                              "</busconfig>\n")
                   .arg(folder)
                   .toUtf8());
    file.close();
    bus.setChildProcessModifier(EndWithParent);
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
               QStringLiteral("--print-address=1")});
    if (!bus.waitForStarted() ||
        !QTest::qWaitFor([&bus] { return bus.canReadLine() || bus.state() != QProcess::Running; },
                         kStartTimeoutMs))
        return {};
    return QString::fromUtf8(bus.readLine().trimmed());
}

// Starts the stand-in notification server on `address`; true once it owns
// the server's name, which `test` (a connection to that bus) watches.
bool StartServer(QProcess& server, const QString& address, const QDBusConnection& test) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    server.setProcessEnvironment(environment);
    server.setChildProcessModifier(EndWithParent);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(kPython,
                 {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                  QStringLiteral("--template"), QStringLiteral("notification_daemon")});
    return server.waitForStarted() &&
           QTest::qWaitFor(
               [&] {
                   return test.interface()->isServiceRegistered(kService) ||
                          server.state() != QProcess::Running;
               },
               kStartTimeoutMs) &&
           server.state() == QProcess::Running;
}

// The arguments of each Notify the stand-in took, oldest first; the hints
// as a map.
QList<QVariantList> NotifyCalls(const QDBusConnection& test) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                                       QStringLiteral("GetMethodCalls"));
    call << QStringLiteral("Notify");
    const QDBusMessage reply = test.call(call);
    QList<QVariantList> calls;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return calls;
    const QDBusArgument log = reply.arguments().value(0).value<QDBusArgument>();
    log.beginArray();
    while (!log.atEnd()) {
        quint64 time = 0;
        QVariantList arguments;
        log.beginStructure();
        log >> time;
        log.beginArray();
        while (!log.atEnd()) {
            QDBusVariant argument;
            log >> argument;
            QVariant value = argument.variant();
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

// What the test changes of the environment is put back at its end.
auto KeepEnvironment() {
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const bool busSet = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const bool runtimeSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    return qScopeGuard([=] {
        busSet ? qputenv("DBUS_SESSION_BUS_ADDRESS", bus) : qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        runtimeSet ? qputenv("XDG_RUNTIME_DIR", runtime) : qunsetenv("XDG_RUNTIME_DIR");
    });
}

} // namespace

class TestDesktopNotifier : public QObject {
    Q_OBJECT

  private slots:
    // Through the environment's session bus, as the program does: the server
    // gets each notification, its body escaped, a failure more urgent, and
    // nothing goes to stderr.
    void theDesktopShowsTheNotifications() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess bus;
        QProcess server;
        auto end = qScopeGuard([&] {
            QDBusConnection::disconnectFromBus(QStringLiteral("test"));
            server.kill();
            server.waitForFinished();
            bus.terminate();
            bus.waitForFinished();
        });
        const QString address = StartBus(bus, folder.path());
        QVERIFY2(!address.isEmpty(), "dbus-daemon did not start");
        const QDBusConnection test = QDBusConnection::connectToBus(address, QStringLiteral("test"));
        QVERIFY(test.isConnected());
        QVERIFY2(StartServer(server, address, test),
                 "the stand-in notification server (python3-dbusmock) did not start");

        const auto environment = KeepEnvironment();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        QStringList lines;
        {
            DesktopNotifier notifier([&lines](const QString& line) { lines.append(line); });
            notifier.Notify(QStringLiteral("Recording saved"),
                            QStringLiteral("<Morning show> & news.wav"), false);
            notifier.Notify(QStringLiteral("Recording failed"), QStringLiteral("Disk full"), true);
        }
        QCOMPARE(lines, QStringList());

        const QList<QVariantList> calls = NotifyCalls(test);
        QCOMPARE(calls.size(), 2);
        for (const QVariantList& call : calls)
            QCOMPARE(call.size(), 8);
        const QVariantMap normal = calls[0][6].toMap();
        const QVariantMap critical = calls[1][6].toMap();
        QCOMPARE(calls[0][0], QVariant(QStringLiteral("Tandix Audio Recorder")));
        QCOMPARE(calls[0][1], QVariant(uint(0)));
        QCOMPARE(calls[0][2], QVariant(QStringLiteral("org.tandix.AudioRecorder")));
        QCOMPARE(calls[0][3], QVariant(QStringLiteral("Recording saved")));
        QCOMPARE(calls[0][4], QVariant(QStringLiteral("&lt;Morning show&gt; &amp; news.wav")));
        QCOMPARE(calls[0][5].toStringList(), QStringList());
        QCOMPARE(calls[0][7], QVariant(-1));
        // Urgency travels as a byte: servers ignore another type.
        QCOMPARE(normal.value(QStringLiteral("urgency")), QVariant::fromValue(uchar(1)));
        QCOMPARE(normal.value(QStringLiteral("urgency")).metaType(), QMetaType::fromType<uchar>());
        QCOMPARE(normal.value(QStringLiteral("desktop-entry")),
                 QVariant(QStringLiteral("org.tandix.AudioRecorder")));
        QCOMPARE(calls[1][3], QVariant(QStringLiteral("Recording failed")));
        QCOMPARE(calls[1][4], QVariant(QStringLiteral("Disk full")));
        QCOMPARE(critical.value(QStringLiteral("urgency")), QVariant::fromValue(uchar(2)));
    }

    // A bus with no notification server, then one whose server is there but
    // never answers: each notification is a line on stderr, the second after
    // the notifier has given up waiting.
    void unansweredNotificationsGoToStderr() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess bus;
        QProcess server;
        auto end = qScopeGuard([&] {
            QDBusConnection::disconnectFromBus(QStringLiteral("test"));
            server.kill(); // SIGKILL ends a stopped process too
            server.waitForFinished();
            bus.terminate();
            bus.waitForFinished();
        });
        const QString address = StartBus(bus, folder.path());
        QVERIFY2(!address.isEmpty(), "dbus-daemon did not start");
        QStringList lines;
        DesktopNotifier notifier(address, [&lines](const QString& line) { lines.append(line); });
        notifier.Notify(QStringLiteral("Recording failed"), QStringLiteral("<disk> & full"), true);
        QCOMPARE(lines, QStringList{QStringLiteral("Recording failed: <disk> & full")});

        const QDBusConnection test = QDBusConnection::connectToBus(address, QStringLiteral("test"));
        QVERIFY(test.isConnected());
        QVERIFY2(StartServer(server, address, test),
                 "the stand-in notification server (python3-dbusmock) did not start");
        QCOMPARE(::kill(pid_t(server.processId()), SIGSTOP), 0);
        QElapsedTimer waited;
        waited.start();
        notifier.Notify(QStringLiteral("Recording saved"), QStringLiteral("take.wav"), false);
        // Far above the notifier's own limit, but below D-Bus's default of
        // 25 s: a call without the limit fails, a slow machine does not.
        QVERIFY2(waited.elapsed() < 20000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(lines, (QStringList{QStringLiteral("Recording failed: <disk> & full"),
                                     QStringLiteral("Recording saved: take.wav")}));
    }

    void withoutASessionBusTheLineGoesToStderr_data() {
        QTest::addColumn<QString>("address"); // ENVIRONMENT: the environment's, as set up below
        QTest::newRow("no address") << "";
        QTest::newRow("a bus that is not there") << "unix:path=NOWHERE";
        // What DisableSessionBusAutolaunch leaves where there is no bus.
        QTest::newRow("the environment has none") << "ENVIRONMENT";
    }

    void withoutASessionBusTheLineGoesToStderr() {
        QFETCH(QString, address);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const auto environment = KeepEnvironment();
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        DisableSessionBusAutolaunch();
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("disabled:"));

        QStringList lines;
        auto writeLine = [&lines](const QString& line) { lines.append(line); };
        address.replace(QStringLiteral("NOWHERE"), runtime.filePath(QStringLiteral("bus")));
        {
            std::optional<DesktopNotifier> notifier;
            if (address == QLatin1String("ENVIRONMENT"))
                notifier.emplace(writeLine);
            else
                notifier.emplace(address, writeLine);
            notifier->Notify(QStringLiteral("Recording saved"), QStringLiteral("a & b.wav"), false);
        }
        QCOMPARE(lines, QStringList{QStringLiteral("Recording saved: a & b.wav")});
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "tst_desktopnotifier.moc"
