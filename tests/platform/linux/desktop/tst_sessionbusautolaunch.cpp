// Which session bus address the program leaves in its environment: the one
// it was given, none where the user session's bus is, and one that names no
// bus where there is none, so that nothing in the process launches one.
#include "platform/linux/desktop/sessionbus.h"

#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// What lies at "bus" in the temporary runtime folder for a row: nothing, a listening local socket,
// or an ordinary file.
enum class RuntimeBus { None, Socket, PlainFile };

} // namespace

// Lets RuntimeBus be a test-data column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(RuntimeBus)

class TestSessionBusAutolaunch : public QObject {
    Q_OBJECT

  private slots:
    void anAddressIsSetOnlyWhereThereIsNoBus_data() {
        QTest::addColumn<QByteArray>("given"); // null: unset
        QTest::addColumn<RuntimeBus>("runtimeBus");
        QTest::addColumn<QByteArray>("expected"); // null: still unset
        // A default-constructed QByteArray is null, which the rows read as unset; the "an empty
        // address" row uses QByteArray(""), which is empty but not null, so it sets the variable
        // to an empty value.
        const QByteArray unset;
        QTest::newRow("given an address")
            << QByteArray("unix:path=/run/user/1000/bus") << RuntimeBus::None
            << QByteArray("unix:path=/run/user/1000/bus");
        QTest::newRow("the user session's bus") << unset << RuntimeBus::Socket << unset;
        QTest::newRow("no bus") << unset << RuntimeBus::None << QByteArray("disabled:");
        QTest::newRow("a file that is no bus")
            << unset << RuntimeBus::PlainFile << QByteArray("disabled:");
        QTest::newRow("an address that would launch one")
            << QByteArray("autolaunch:") << RuntimeBus::None << QByteArray("disabled:");
        QTest::newRow("an empty address")
            << QByteArray("") << RuntimeBus::None << QByteArray("disabled:");
    }

    void anAddressIsSetOnlyWhereThereIsNoBus() {
        QFETCH(QByteArray, given);
        QFETCH(RuntimeBus, runtimeBus);
        QFETCH(QByteArray, expected);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const QString bus = runtime.filePath("bus");
        // Declared outside the if so the socket keeps listening until DisableSessionBusAutolaunch
        // has run.
        QLocalServer server;
        if (runtimeBus == RuntimeBus::Socket)
            QVERIFY(server.listen(bus));
        if (runtimeBus == RuntimeBus::PlainFile) {
            // The file is closed when this block ends but stays on disk as a plain file.
            QFile file(bus);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Points the runtime folder at the temporary one, so its "bus" is the one each row
        // prepared.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        if (given.isNull())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", given);

        DisableSessionBusAutolaunch();

        // qgetenv gives an empty array both when the variable is unset and when it is empty, so
        // whether it is set is read separately.
        const std::optional<QByteArray> address =
            qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
                ? std::optional(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
                : std::nullopt;
        // For example, in "the user session's bus" expected is null, so the address must still be
        // unset.
        QCOMPARE(address.has_value(), !expected.isNull());
        if (address)
            QCOMPARE(*address, expected);
    }

    // Programs the program starts find a bus as they would have.
    void startedProgramsDoNotInheritTheGuard_data() {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("kept");
        QTest::newRow("the guard") << QByteArray("disabled:") << false;
        QTest::newRow("a real bus") << QByteArray("unix:path=/run/user/1000/bus") << true;
    }

    void startedProgramsDoNotInheritTheGuard() {
        QFETCH(QByteArray, address);
        QFETCH(bool, kept);
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        // PATH is compared as well, to show that everything besides the bus address still reaches
        // started programs.
        const QProcessEnvironment environment = ChildEnvironment();
        QCOMPARE(environment.contains("DBUS_SESSION_BUS_ADDRESS"), kept);
        QCOMPARE(environment.value("PATH"), qEnvironmentVariable("PATH"));
    }
};

QTEST_GUILESS_MAIN(TestSessionBusAutolaunch)
#include "tst_sessionbusautolaunch.moc"
