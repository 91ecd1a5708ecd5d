// Desktop notifications over a private session bus, with python3-dbusmock's
// stand-in notification server on it; and the line on stderr where the
// desktop does not take them.
#include "platform/linux/desktop/desktopnotifier.h"
#include "platform/linux/desktop/sessionbus.h"
#include "platform/privatebus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <csignal>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
// Generous: starting Python on a busy machine takes seconds.
constexpr int kStartTimeoutMs = 60000;

// A private session bus, watched over the connection "test", and on it,
// once asked for, python3-dbusmock's stand-in notification server. All of
// it ends with the test function.
class NotificationBus {
  public:
    ~NotificationBus() {
        QDBusConnection::disconnectFromBus(QStringLiteral("test"));
        server.kill(); // SIGKILL ends a stopped process too
        server.waitForFinished();
    }

    // True once the bus runs and "test" is connected to it.
    bool Start() {
        if (!folder_.isValid())
            return false;
        address = bus_.Start(PrivateBus::Type::Session, folder_.path(),
                             QStringLiteral("unix:dir=") + folder_.path());
        return !address.isEmpty() &&
               QDBusConnection::connectToBus(address, QStringLiteral("test")).isConnected();
    }

    // True once the stand-in owns the server's name.
    bool StartServer() {
        const QDBusConnection test(QStringLiteral("test"));
        return bus_.StartMock(server, QStringLiteral("notification_daemon")) &&
               QTest::qWaitFor(
                   [&] {
                       return test.interface()->isServiceRegistered(kService) ||
                              server.state() != QProcess::Running;
                   },
                   kStartTimeoutMs) &&
               server.state() == QProcess::Running;
    }

    // The arguments of each Notify the stand-in took, oldest first; the
    // hints as a map.
    QList<QVariantList> NotifyCalls() const {
        return MockMethodCalls(QDBusConnection(QStringLiteral("test")), kService,
                               QStringLiteral("/org/freedesktop/Notifications"),
                               QStringLiteral("Notify"));
    }

    QString address;
    QProcess server;

  private:
    // The folder outlives the bus that listens in it.
    QTemporaryDir folder_;
    PrivateBus bus_;
};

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
        NotificationBus session;
        QVERIFY2(session.Start(), "dbus-daemon did not start, or took no connection");
        QVERIFY2(session.StartServer(),
                 "the stand-in notification server (python3-dbusmock) did not start");

        const auto environment = KeepEnvironment();
        qputenv("DBUS_SESSION_BUS_ADDRESS", session.address.toUtf8());
        QStringList lines;
        {
            DesktopNotifier notifier([&lines](const QString& line) { lines.append(line); });
            notifier.Notify(QStringLiteral("Recording saved"),
                            QStringLiteral("<Morning show> & news.wav"), false);
            notifier.Notify(QStringLiteral("Recording failed"), QStringLiteral("Disk full"), true);
        }
        QCOMPARE(lines, QStringList());

        const QList<QVariantList> calls = session.NotifyCalls();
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
        NotificationBus session;
        QVERIFY2(session.Start(), "dbus-daemon did not start, or took no connection");
        QStringList lines;
        DesktopNotifier notifier(session.address,
                                 [&lines](const QString& line) { lines.append(line); });
        notifier.Notify(QStringLiteral("Recording failed"), QStringLiteral("<disk> & full"), true);
        QCOMPARE(lines, QStringList{QStringLiteral("Recording failed: <disk> & full")});

        QVERIFY2(session.StartServer(),
                 "the stand-in notification server (python3-dbusmock) did not start");
        QCOMPARE(::kill(pid_t(session.server.processId()), SIGSTOP), 0);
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
