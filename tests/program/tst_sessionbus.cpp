// The real program on an X display without a session bus (no address in the
// environment, none in $XDG_RUNTIME_DIR), as a plain X11 login gives it. There
// libdbus and GDBus launch a bus daemon through dbus-launch for anybody who
// asks for the session bus, and it stays after that program has ended: the
// program must leave none behind.
#include "program/installation.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>

namespace {

// Generous: X and the program start slowly on a busy machine.
constexpr int kStartTimeoutMs = 60000;
// Set in the environment of everything a test starts; a bus daemon launched
// for it inherits it, and is told apart by it from those of other tests.
constexpr char kMark[] = "TANDIX_SESSION_BUS_TEST";

// The bus daemons and their launchers whose environment holds `mark`.
QList<pid_t> LaunchedFor(const QByteArray& mark) {
    QList<pid_t> found;
    const QByteArray entry = QByteArray(kMark) + '=' + mark;
    for (const QString& name : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const pid_t pid = name.toInt(&isPid);
        if (!isPid)
            continue;
        QFile comm("/proc/" + name + "/comm");
        QFile environ("/proc/" + name + "/environ");
        if (!comm.open(QIODevice::ReadOnly) || !environ.open(QIODevice::ReadOnly))
            continue;
        const QByteArray command = comm.readAll().trimmed();
        if ((command == "dbus-daemon" || command == "dbus-launch") &&
            environ.readAll().split('\0').contains(entry))
            found.append(pid);
    }
    return found;
}

QString Describe(const QList<pid_t>& pids) {
    QStringList described;
    for (pid_t pid : pids) {
        QFile cmdline(QString("/proc/%1/cmdline").arg(pid));
        described.append(cmdline.open(QIODevice::ReadOnly)
                             ? QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' '))
                             : QString::number(pid));
    }
    return described.join("; ");
}

} // namespace

class TestSessionBus : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        for (const char* tool : {"Xvfb", "xwininfo", "dbus-launch"}) {
            QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                     qPrintable(QString("%1 is missing: bash scripts/install-deps.sh test "
                                        "installs it")
                                    .arg(tool)));
        }
        // No session bus: no address, and an empty runtime folder.
        QVERIFY(runtime_.isValid());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_STARTER_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));

        // An X server of its own, on the first free display, which it names
        // once it is ready.
        xServer_.setStandardErrorFile(QProcess::nullDevice());
        xServer_.start("Xvfb",
                       {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
        QVERIFY(xServer_.waitForStarted());
        QByteArray number;
        while (!number.contains('\n') && xServer_.waitForReadyRead(kStartTimeoutMs))
            number += xServer_.readAllStandardOutput();
        bool named = false;
        number.trimmed().toInt(&named);
        QVERIFY2(named, "Xvfb named no display");
        display_ = ":" + number.trimmed();
        qputenv("DISPLAY", display_);
    }

    void cleanupTestCase() {
        xServer_.terminate();
        xServer_.waitForFinished();
    }

    void init() {
        mark_ = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        qputenv(kMark, mark_);
    }

    // Whatever a test left running goes with it, before the next test, which
    // would otherwise find it through the display and launch none.
    void cleanup() {
        for (pid_t pid : LaunchedFor(mark_))
            kill(pid, SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(LaunchedFor(mark_).isEmpty(), 10000);
    }

    // Shown on X11, the window asks for the session bus (Qt's accessibility
    // and its menu bar do); after the program no bus daemon is left.
    void theProgramLeavesNoSessionBusBehind() {
        Installation installation({});
        QVERIFY(installation.ok());
        QProcess program;
        installation.Start(program, {{"QT_QPA_PLATFORM", "xcb"}});
        QVERIFY(program.waitForStarted());
        QVERIFY2(WaitForWindow("Tandix Audio Recorder"), qPrintable(installation.Errors()));
        QVERIFY2(program.state() == QProcess::Running, qPrintable(installation.Errors()));
        kill(static_cast<pid_t>(program.processId()), SIGTERM);
        QVERIFY2(program.waitForFinished(30000), "the program did not end on the signal");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const QList<pid_t> left = LaunchedFor(mark_);
        QVERIFY2(left.isEmpty(), qPrintable("left running: " + Describe(left)));
    }

    // That the test above can fail: here a libdbus client that asks for the
    // session bus leaves a bus daemon behind.
    void aSessionBusClientLeavesADaemonBehindHere() {
        QTemporaryDir home; // dbus-launch notes the bus's address there
        QVERIFY(home.isValid());
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        client.setProcessEnvironment(environment);
        client.start("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                   "/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"});
        QVERIFY(client.waitForFinished(kStartTimeoutMs));
        QCOMPARE(client.exitCode(), 0);
        QVERIFY2(!LaunchedFor(mark_).isEmpty(), "dbus-send launched no session bus");
    }

  private:
    // Whether a window with this title is shown on the test's display.
    bool WaitForWindow(const QString& title) const {
        QElapsedTimer waiting;
        waiting.start();
        while (waiting.elapsed() < kStartTimeoutMs) {
            QProcess windows;
            windows.start("xwininfo", {"-root", "-tree", "-display", QString(display_)});
            if (windows.waitForFinished() &&
                windows.readAllStandardOutput().contains("\"" + title.toUtf8() + "\""))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    QTemporaryDir runtime_;
    QProcess xServer_;
    QByteArray display_;
    QByteArray mark_;
};

QTEST_GUILESS_MAIN(TestSessionBus)
#include "tst_sessionbus.moc"
