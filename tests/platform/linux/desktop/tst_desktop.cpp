// The Linux desktop backend (which programs open the recording mixer, the
// session bus it uses, the file manager, folders and web pages), and how
// programs are started.
#include "platform/linux/desktop/linuxdesktop.h"
#include "platform/linux/desktop/sessionbus.h"
#include "platform/privatebus.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The system as the backend sees it: programs installed by name, and what
// was started and opened.
struct FakeSystem {
    QStringList installed;
    QStringList failing; // installed, but they cannot be started
    QStringList started; // each as "path argument..."
    QList<QUrl> opened;
    bool opens = true;

    // Builds the backend's services: a lookup by program name, a starter, a URL opener, the
    // current desktop's name and a session bus address. Each lambda captures this, so the
    // FakeSystem must outlive any LinuxDesktop made from them.
    LinuxDesktop::Services Services(const QString& currentDesktop, const QString& sessionBus = {}) {
        return {[this](const QString& name) {
                    // A lookup finds only installed names. With installed {"pavucontrol"},
                    // "pavucontrol" gives "/usr/bin/pavucontrol" and "pavucontrol-qt" gives an
                    // empty path.
                    return installed.contains(name) ? "/usr/bin/" + name : QString();
                },
                [this](const QString& path, const QStringList& arguments) {
                    // Failing programs are matched on the path's file name; the starter returns
                    // false for them without recording them in started.
                    if (failing.contains(QFileInfo(path).fileName()))
                        return false;
                    // For example, "/usr/bin/pavucontrol" with {"--tab=4"} is recorded as
                    // "/usr/bin/pavucontrol --tab=4", the form the data rows compare against.
                    started.append((QStringList{path} + arguments).join(' '));
                    return true;
                },
                [this](const QUrl& url) {
                    // The URL is recorded even when opens is false, so a row can tell an attempt
                    // that failed from no attempt at all.
                    opened.append(url);
                    return opens;
                },
                currentDesktop, sessionBus};
    }
};

// A Unix socket file, as a bus leaves in its folder.
bool MakeSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Zero-initialised, so the path copied in below stays NUL-terminated.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Refuses a path that would leave no room in the fixed sun_path array for the terminating NUL.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the socket file; it stays on disk after close, which is all the tests need:
    // a file of socket type with nothing listening on it.
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

} // namespace

// A file manager on the private session bus: it notes the items it is asked
// to show.
class FileManagerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

  public:
    // Every URI from each ShowItems call, in order; a test counts them to see that a later call
    // did not reach this object.
    QStringList shown;

  public slots:
    // Only this slot is exported, since it is Q_SCRIPTABLE and the object is registered with
    // ExportScriptableSlots. The second string argument is ignored.
    Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

class TestDesktop : public QObject {
    Q_OBJECT

  private slots:
    // Each row gives a desktop name, the installed programs, those that fail to start, and the one
    // command line expected. pavucontrol wins over a desktop's own settings, and a desktop's
    // settings are used only when the current desktop names it.
    void recordingMixerFollowsTheDesktop_data() {
        QTest::addColumn<QString>("currentDesktop");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QString>("started"); // empty: none, and the call fails
        const QStringList none;
        QTest::newRow("pavucontrol on its input page")
            << "GNOME" << QStringList{"gnome-control-center", "pavucontrol"} << none
            << "/usr/bin/pavucontrol --tab=4";
        QTest::newRow("pavucontrol-qt")
            << "LXQt" << QStringList{"pavucontrol-qt"} << none << "/usr/bin/pavucontrol-qt --tab=4";
        // A colon-separated desktop list that contains GNOME still picks GNOME's sound settings.
        QTest::newRow("GNOME's sound settings")
            << "ubuntu:GNOME" << QStringList{"gnome-control-center"} << none
            << "/usr/bin/gnome-control-center sound";
        QTest::newRow("Plasma's") << "KDE" << QStringList{"systemsettings"} << none
                                  << "/usr/bin/systemsettings kcm_pulseaudio";
        QTest::newRow("Cinnamon's") << "X-Cinnamon" << QStringList{"cinnamon-settings"} << none
                                    << "/usr/bin/cinnamon-settings sound";
        QTest::newRow("MATE's") << "MATE" << QStringList{"mate-volume-control"} << none
                                << "/usr/bin/mate-volume-control --page=input";
        // Settings of desktops other than the current one are never started, even when installed.
        QTest::newRow("another desktop's settings stay closed")
            << "XFCE" << QStringList{"gnome-control-center", "systemsettings"} << none << "";
        QTest::newRow("no desktop named")
            << "" << QStringList{"gnome-control-center"} << none << "";
        QTest::newRow("nothing installed") << "GNOME" << none << none << "";
        // pavucontrol is installed but cannot start, so the backend moves on to the next candidate
        // instead of failing.
        QTest::newRow("a mixer that cannot start gives way")
            << "GNOME" << QStringList{"pavucontrol", "gnome-control-center"}
            << QStringList{"pavucontrol"} << "/usr/bin/gnome-control-center sound";
    }

    void recordingMixerFollowsTheDesktop() {
        QFETCH(QString, currentDesktop);
        QFETCH(QStringList, installed);
        QFETCH(QStringList, failing);
        QFETCH(QString, started);
        FakeSystem system;
        system.installed = installed;
        system.failing = failing;
        LinuxDesktop desktop(system.Services(currentDesktop));
        // The call succeeds exactly when some program was started.
        QCOMPARE(desktop.OpenRecordingMixer(), !started.isEmpty());
        // At most one program is started: once one starts, no further candidates are tried.
        QCOMPARE(system.started, started.isEmpty() ? QStringList() : QStringList{started});
        // The mixer is only ever started as a program, never opened as a URL.
        QVERIFY(system.opened.isEmpty());
    }

    // The system's own services: the mixer found on the PATH starts as a
    // process of its own with its arguments.
    void theMixerStartsAsAProgramOfItsOwn() {
        QTemporaryDir bin;
        const QByteArray path = qgetenv("PATH");
        // PATH holds only the empty temporary folder, so no real mixer can be found and the first
        // call must fail.
        qputenv("PATH", QFile::encodeName(bin.path()));
        QVERIFY(!LinuxDesktop().OpenRecordingMixer());

        QFile mixer(bin.filePath("pavucontrol"));
        QVERIFY(mixer.open(QIODevice::WriteOnly));
        // The script writes its arguments to "pavucontrol.args" beside itself, so the test can see
        // what it was started with.
        mixer.write("#!/bin/sh\necho \"$@\" > \"$0.args\"\n");
        mixer.close();
        // Without the owner's execute bit, the script would not be run as a program.
        mixer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const bool opened = LinuxDesktop().OpenRecordingMixer();
        // PATH is restored before any check that could end the test early.
        qputenv("PATH", path);
        QVERIFY(opened);
        auto written = [&bin] {
            QFile args(bin.filePath("pavucontrol.args"));
            return args.open(QIODevice::ReadOnly) ? args.readAll() : QByteArray();
        };
        // Polled, because the script runs as a separate process and may not have written its file
        // yet; echo adds the newline.
        QTRY_COMPARE(written(), QByteArray("--tab=4\n"));
    }

    void theSessionBusIsNeverStarted_data() {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("runtime"); // what the runtime folder holds as "bus"
        QTest::addColumn<QString>("address"); // "SOCKET": the socket in the runtime folder
        QTest::newRow("the environment's") << "unix:path=/run/user/1000/bus"
                                           << "nothing"
                                           << "unix:path=/run/user/1000/bus";
        QTest::newRow("the environment's first") << "unix:abstract=/tmp/dbus-x"
                                                 << "socket"
                                                 << "unix:abstract=/tmp/dbus-x";
        // With no environment address, the socket named "bus" in the runtime folder is used.
        QTest::newRow("the user bus") << ""
                                      << "socket"
                                      << "SOCKET";
        // An autolaunch address is refused even though a usable socket exists.
        QTest::newRow("autolaunch is refused") << "autolaunch:"
                                               << "socket"
                                               << "";
        // An address list containing autolaunch is refused as a whole, even when another address
        // comes first.
        QTest::newRow("also in a list") << "unix:path=/nowhere;autolaunch:"
                                        << "nothing"
                                        << "";
        QTest::newRow("an address that names no bus") << "disabled:"
                                                      << "socket"
                                                      << "";
        // A regular file named "bus" is not taken for a bus.
        QTest::newRow("a file that is no socket") << ""
                                                  << "file"
                                                  << "";
        QTest::newRow("no bus at all") << ""
                                       << "nothing"
                                       << "";
        // "none" passes an empty runtime folder to SessionBusAddress.
        QTest::newRow("no runtime folder") << ""
                                           << "none"
                                           << "";
    }

    // A socket path with a blank is escaped as D-Bus addresses are.
    void theSessionBusIsNeverStarted() {
        QFETCH(QString, environment);
        QFETCH(QString, runtime);
        QFETCH(QString, address);
        QTemporaryDir dir;
        // The blank in the folder name exercises the escaping of the socket path.
        const QString folder = dir.filePath("run time");
        QVERIFY(QDir().mkpath(folder));
        if (runtime == "socket")
            QVERIFY(MakeSocket(folder + "/bus"));
        if (runtime == "file") {
            QFile file(folder + "/bus");
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (address == "SOCKET")
            address = "unix:path=" + dir.path() + "/run%20time/bus";
        QCOMPARE(SessionBusAddress(environment, runtime == "none" ? "" : folder), address);
    }

    void foldersFilesAndWebPagesOpen_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("argument"); // DIR: a folder that holds "take one.wav"
        QTest::addColumn<bool>("opens");       // the desktop's handler starts
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("opened"); // empty: nothing
        QTest::newRow("a folder") << "ShowFolder"
                                  << "DIR" << true << true << "DIR";
        // A missing folder fails before the opener is asked, so nothing is recorded.
        QTest::newRow("a missing folder") << "ShowFolder"
                                          << "DIR/missing" << true << false << "";
        // The folder is handed to the opener, but the opener's false becomes the result.
        QTest::newRow("no file manager") << "ShowFolder"
                                         << "DIR" << false << false << "DIR";
        // No bus address is given to these rows, so ShowFile falls back to opening the file's
        // folder.
        QTest::newRow("a file, without a session bus: its folder")
            << "ShowFile"
            << "DIR/take one.wav" << true << true << "DIR";
        // Even a file that no longer exists has its folder opened, and the call succeeds.
        QTest::newRow("a file that is gone: its folder") << "ShowFile"
                                                         << "DIR/gone.wav" << true << true << "DIR";
        QTest::newRow("a web page")
            << "OpenWebPage"
            << "https://a.example/x.html" << true << true << "https://a.example/x.html";
        QTest::newRow("no browser")
            << "OpenWebPage"
            << "https://a.example/" << false << false << "https://a.example/";
        // A string with no scheme is refused without reaching the opener.
        QTest::newRow("no address") << "OpenWebPage"
                                    << "downloadtherecordersoftware4B.html" << true << false << "";
        // A file URL is refused; only web addresses reach the opener.
        QTest::newRow("a local file is no web page") << "OpenWebPage"
                                                     << "file:///etc/passwd" << true << false << "";
    }

    void foldersFilesAndWebPagesOpen() {
        QFETCH(QString, call);
        QFETCH(QString, argument);
        QFETCH(bool, opens);
        QFETCH(bool, result);
        QFETCH(QString, opened);
        QTemporaryDir dir;
        const QString folder = dir.filePath("My Music");
        QVERIFY(QDir().mkpath(folder));
        QFile take(folder + "/take one.wav");
        QVERIFY(take.open(QIODevice::WriteOnly));
        take.close();
        // For example, "DIR/take one.wav" becomes "<temporary>/My Music/take one.wav".
        argument.replace("DIR", folder);
        FakeSystem system;
        system.opens = opens;
        LinuxDesktop desktop(system.Services("GNOME"));
        const bool answer = call == "ShowFolder" ? desktop.ShowFolder(argument)
                            : call == "ShowFile" ? desktop.ShowFile(argument)
                                                 : desktop.OpenWebPage(argument);
        QCOMPARE(answer, result);
        // Folders are expected as local-file URLs built from the folder path; anything else is
        // expected as the URL given.
        const QList<QUrl> expected = opened.isEmpty()  ? QList<QUrl>()
                                     : opened == "DIR" ? QList<QUrl>{QUrl::fromLocalFile(folder)}
                                                       : QList<QUrl>{QUrl(opened)};
        QCOMPARE(system.opened, expected);
        // None of these calls starts a program; everything goes through the opener.
        QVERIFY(system.started.isEmpty());
    }

    // Over a private session bus: the file manager selects the file; without
    // one on the bus, the folder opens instead.
    void theFileManagerSelectsTheFile() {
        QTemporaryDir dir;
        const QString runtime = dir.filePath("run time");
        QVERIFY(QDir().mkpath(runtime));
        // No service folders: nothing on this bus starts a real file manager.
        PrivateBus bus;
        // The private bus listens at the escaped socket path inside the runtime folder, exactly
        // where SessionBusAddress looks. Start returns the bus address, empty on failure.
        QVERIFY2(!bus.Start(PrivateBus::Type::Session, dir.path(),
                            "unix:path=" + dir.path() + "/run%20time/bus")
                      .isEmpty(),
                 "dbus-daemon did not start");

        // The address is found through the runtime folder alone, as a program with no environment
        // address would find it.
        const QString address = SessionBusAddress({}, runtime);
        QVERIFY(!address.isEmpty());
        FileManagerStandIn fileManager;
        {
            // A separate named connection owns the file manager's object path and well-known name,
            // so the name can be released later without touching the backend.
            QDBusConnection standIn = QDBusConnection::connectToBus(address, "standIn");
            QVERIFY2(standIn.isConnected(), qPrintable(standIn.lastError().message()));
            QVERIFY(standIn.registerObject("/org/freedesktop/FileManager1", &fileManager,
                                           QDBusConnection::ExportScriptableSlots));
            QVERIFY(standIn.registerService("org.freedesktop.FileManager1"));
        }
        const QString take = dir.filePath("take one.wav");
        QFile takeFile(take);
        QVERIFY(takeFile.open(QIODevice::WriteOnly));
        takeFile.close();
        FakeSystem system;
        LinuxDesktop desktop(system.Services("GNOME", address));
        QVERIFY(desktop.ShowFile(take));
        // The file is passed as a file URI with its blank escaped as %20. The check is polled
        // because the call arrives through the bus.
        QTRY_COMPARE(fileManager.shown, QStringList{"file://" + dir.path() + "/take%20one.wav"});

        // The file manager is gone: its name is released before the next call.
        QVERIFY(QDBusConnection("standIn").unregisterService("org.freedesktop.FileManager1"));
        // The first call went only over the bus; nothing was opened through the opener.
        QVERIFY(system.opened.isEmpty());
        QVERIFY(desktop.ShowFile(take));
        // With the name released, ShowFile falls back to opening the containing folder.
        QTRY_COMPARE(system.opened, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
        QCOMPARE(fileManager.shown.size(), 1);
        QVERIFY(system.started.isEmpty());
        QDBusConnection::disconnectFromBus("standIn");
        bus.Stop();
    }
};

// Runs the tests with a non-GUI application object, whose event loop the bus calls and the polling
// macros rely on.
QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
