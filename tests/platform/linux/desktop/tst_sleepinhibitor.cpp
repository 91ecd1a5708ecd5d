// Holding off sleep through logind. The test runs a private system bus with
// python3-dbusmock's stand-in logind on it, whose inhibitor list drops an
// entry as soon as every copy of its file descriptor is closed.
#include "platform/linux/desktop/logindsleepinhibitor.h"
#include "platform/privatebus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

const QString kReason = QStringLiteral("Recording audio");
const QRegularExpression kNote(QStringLiteral("^Sleep cannot be held off while recording: .+"));
// Generous: starting Python on a busy machine takes seconds.
constexpr int kStartTimeoutMs = 60000;
// Set in the copy of this test that runs without any system bus.
constexpr char kWithoutBus[] = "TANDIX_TEST_WITHOUT_SYSTEM_BUS";

struct Inhibitor {
    QString what, who, why, mode;
    uint uid = 0;
    uint pid = 0;
};

} // namespace

Q_DECLARE_METATYPE(Inhibitor)

QDBusArgument& operator<<(QDBusArgument& argument, const Inhibitor& inhibitor) {
    argument.beginStructure();
    argument << inhibitor.what << inhibitor.who << inhibitor.why << inhibitor.mode << inhibitor.uid
             << inhibitor.pid;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Inhibitor& inhibitor) {
    argument.beginStructure();
    argument >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >>
        inhibitor.uid >> inhibitor.pid;
    argument.endStructure();
    return argument;
}

namespace {

// What the stand-in logind holds now; nothing when it does not answer. The
// call travels on the same connection as the backend's, so it is answered
// after any Inhibit the backend sent before it.
std::optional<QList<Inhibitor>> Inhibitors() {
    const QDBusReply<QList<Inhibitor>> reply =
        QDBusConnection::systemBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors")));
    if (!reply.isValid()) {
        return std::nullopt;
    }
    return reply.value();
}

QStringList Reasons() {
    QStringList reasons;
    for (const Inhibitor& inhibitor : Inhibitors().value_or(QList<Inhibitor>{})) {
        reasons.append(inhibitor.why);
    }
    return reasons;
}

QDBusMessage CallMock(const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.DBus.Mock"), method);
    call.setArguments(arguments);
    return QDBusConnection::systemBus().call(call);
}

// The arguments of each Inhibit call that reached the stand-in, oldest
// first. On the backend's connection too, for the same order.
QList<QStringList> InhibitCalls() {
    QList<QStringList> calls;
    for (const QVariantList& call :
         MockMethodCalls(QDBusConnection::systemBus(), QStringLiteral("org.freedesktop.login1"),
                         QStringLiteral("/org/freedesktop/login1"), QStringLiteral("Inhibit"))) {
        QStringList arguments;
        for (const QVariant& argument : call) {
            arguments.append(argument.toString());
        }
        calls.append(arguments);
    }
    return calls;
}

} // namespace

class TestSleepInhibitor : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        if (qEnvironmentVariableIsSet(kWithoutBus)) {
            return;
        }
        qDBusRegisterMetaType<Inhibitor>();
        qDBusRegisterMetaType<QList<Inhibitor>>();

        const QString address = bus_.Start(PrivateBus::Type::System, folder_.path(),
                                           QStringLiteral("unix:dir=") + folder_.path());
        QVERIFY2(!address.isEmpty(), "dbus-daemon gave no address");
        // Before anything in this process touches the system bus.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());

        QVERIFY2(bus_.StartMock(logind_, QStringLiteral("logind")), "python3 cannot be started");
        QTRY_VERIFY_WITH_TIMEOUT(Inhibitors().has_value() || logind_.state() != QProcess::Running,
                                 kStartTimeoutMs);
        QVERIFY2(logind_.state() == QProcess::Running,
                 "the stand-in logind (python3-dbusmock) did not start");
    }

    void cleanupTestCase() {
        // The stand-in first, while its bus is still there.
        logind_.terminate();
        logind_.waitForFinished();
        bus_.Stop();
    }

    // Every test starts without a lock left over from the one before (a
    // stand-in that does not answer counts as holding one) and with an empty
    // call log.
    void init() {
        if (!qEnvironmentVariableIsSet(kWithoutBus)) {
            QTRY_VERIFY(Inhibitors().value_or(QList<Inhibitor>{{}}).isEmpty());
            QCOMPARE(CallMock(QStringLiteral("ClearCalls")).type(), QDBusMessage::ReplyMessage);
        }
    }

    void holdTakesASleepLockFromLogind() {
        LogindSleepInhibitor inhibitor;
        inhibitor.Hold(kReason);
        QTRY_VERIFY(inhibitor.holding());

        const QList<Inhibitor> held = Inhibitors().value();
        QCOMPARE(held.size(), 1);
        QCOMPARE(held[0].what, QStringLiteral("sleep"));
        QCOMPARE(held[0].who, QStringLiteral("Tandix Audio Recorder"));
        QCOMPARE(held[0].why, kReason);
        QCOMPARE(held[0].mode, QStringLiteral("block"));
        const QStringList call = {"sleep", "Tandix Audio Recorder", kReason, "block"};
        QCOMPARE(InhibitCalls(), QList<QStringList>{call});
    }

    void releaseGivesTheLockBack() {
        LogindSleepInhibitor inhibitor;
        inhibitor.Hold(kReason);
        QTRY_VERIFY(inhibitor.holding());

        inhibitor.Release();
        QVERIFY(!inhibitor.holding());
        QTRY_COMPARE(Reasons(), QStringList());

        // A later recording takes a fresh lock.
        inhibitor.Hold(kReason);
        QTRY_VERIFY(inhibitor.holding());
        QCOMPARE(Reasons(), QStringList{kReason});
        QCOMPARE(InhibitCalls().size(), 2);
    }

    void secondHoldWhileHeldChangesNothing() {
        LogindSleepInhibitor inhibitor;
        inhibitor.Hold(kReason);
        QTRY_VERIFY(inhibitor.holding());

        inhibitor.Hold(QStringLiteral("Another reason"));
        QCOMPARE(InhibitCalls().size(), 1);
        QCOMPARE(Reasons(), QStringList{kReason});
        QVERIFY(inhibitor.holding());
    }

    void releaseBeforeTheAnswerGivesTheLockBackOnArrival() {
        LogindSleepInhibitor inhibitor;
        inhibitor.Hold(kReason);
        inhibitor.Release();
        QCOMPARE(Reasons(), QStringList{kReason}); // logind has granted it

        QTRY_COMPARE(Reasons(), QStringList());
        QVERIFY(!inhibitor.holding());
    }

    void holdReleaseHoldKeepsOnlyTheLastLock() {
        LogindSleepInhibitor inhibitor;
        inhibitor.Hold(QStringLiteral("Earlier take"));
        inhibitor.Release();
        inhibitor.Hold(kReason);

        QTRY_VERIFY(inhibitor.holding());
        QTRY_COMPARE(Reasons(), QStringList{kReason});
        QCOMPARE(InhibitCalls().size(), 2);
    }

    void destroyingWhileTheAnswerIsPendingGivesTheLockBack() {
        auto inhibitor = std::make_unique<LogindSleepInhibitor>();
        inhibitor->Hold(kReason);
        inhibitor.reset();
        QCOMPARE(InhibitCalls().size(), 1);

        QTRY_COMPARE(Reasons(), QStringList());
    }

    void destroyingWhileHoldingGivesTheLockBack() {
        auto inhibitor = std::make_unique<LogindSleepInhibitor>();
        inhibitor->Hold(kReason);
        QTRY_VERIFY(inhibitor->holding());

        inhibitor.reset();
        QTRY_COMPARE(Reasons(), QStringList());
    }

    // Recording goes on without a system bus; one note on stderr says why.
    void withoutASystemBusNothingIsHeldAndOneNoteIsPrinted() {
        if (!qEnvironmentVariableIsSet(kWithoutBus)) {
            // A process picks its system bus once, and this one has the private
            // bus: the case runs in a copy of the test that never had one.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kWithoutBus), QStringLiteral("1"));
            environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                               QStringLiteral("unix:path=") +
                                   folder_.filePath(QStringLiteral("no-such-socket")));
            QProcess copy;
            copy.setProcessEnvironment(environment);
            copy.setProcessChannelMode(QProcess::MergedChannels);
            copy.start(QCoreApplication::applicationFilePath(),
                       {QString::fromLatin1(QTest::currentTestFunction())});
            QVERIFY(copy.waitForFinished(kStartTimeoutMs));
            const QByteArray output = copy.readAll();
            QVERIFY2(copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0,
                     output.constData());
            QVERIFY2(output.contains("PASS   : TestSleepInhibitor::"
                                     "withoutASystemBusNothingIsHeldAndOneNoteIsPrinted()"),
                     output.constData());
            return;
        }

        {
            LogindSleepInhibitor inhibitor;
            QTest::ignoreMessage(QtWarningMsg, kNote);
            inhibitor.Hold(kReason);
            QVERIFY(!inhibitor.holding());

            QTest::failOnWarning(kNote);
            inhibitor.Release();
            inhibitor.Hold(kReason);
            QVERIFY(!inhibitor.holding());
            inhibitor.Release();
        }
        LogindSleepInhibitor another;
        another.Hold(kReason);
        QVERIFY(!another.holding());
    }

  private:
    QTemporaryDir folder_;
    PrivateBus bus_;
    QProcess logind_;
};

QTEST_GUILESS_MAIN(TestSleepInhibitor)
#include "tst_sleepinhibitor.moc"
