/*
 * Carries out the desktop's requests on Linux through injected Services, which find programs,
 * start them, open URLs and give the session bus address. The recording mixer is the first program
 * from MixerPrograms that is installed and starts. Folders and web pages go through openUrl. A
 * file is shown by an asynchronous ShowItems call on a bus connection that is opened on first use,
 * kept under a name derived from this object's address, and closed by the destructor; the file's
 * folder opens when that fails.
 */
#include "linuxdesktop.h"

#include "sessionbus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// pavucontrol's and pavucontrol-qt's page of input devices, where the input
// and its level are chosen.
const QString kInputDevicesTab = QStringLiteral("--tab=4");

// The file manager's D-Bus service name, also used as the interface name of the ShowItems call.
const QString kFileManager = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

// Started with the environment the program was given, whatever it set for
// itself (see ChildEnvironment).
bool StartDetached(const QString& path, const QStringList& arguments) {
    // The QProcess only carries the settings; startDetached leaves the child running after this
    // object is gone, and returns false when it cannot start.
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setProcessEnvironment(ChildEnvironment());
    return process.startDetached();
}

// xdg-open, as Qt itself would start it, but in that environment.
bool OpenUrl(const QUrl& url) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Without xdg-open on the PATH, the URL goes to QDesktopServices instead.
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    // The percent-encoded URL is passed as a single argument, without a shell.
    return StartDetached(opener, {QString::fromUtf8(url.toEncoded())});
}

} // namespace

LinuxDesktop::Services LinuxDesktop::SystemServices() {
    return {[](const QString& name) { return QStandardPaths::findExecutable(name); },
            &StartDetached, &OpenUrl, qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
            SessionBusAddress(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                              qEnvironmentVariable("XDG_RUNTIME_DIR"))};
}

LinuxDesktop::LinuxDesktop(Services services) : services_(std::move(services)) {
}

LinuxDesktop::~LinuxDesktop() {
    if (!busConnection_.isEmpty())
        QDBusConnection::disconnectFromBus(busConnection_);
}

QList<LinuxDesktop::Program> LinuxDesktop::MixerPrograms(const QString& currentDesktop) {
    // For example, "ubuntu:GNOME" lowercases and splits into ubuntu and gnome, which gives
    // pavucontrol, pavucontrol-qt, then gnome-control-center sound. An empty variable gives just
    // the two mixers.
    QList<Program> programs{{QStringLiteral("pavucontrol"), {kInputDevicesTab}},
                            {QStringLiteral("pavucontrol-qt"), {kInputDevicesTab}}};
    for (const QString& desktop : currentDesktop.toLower().split(QLatin1Char(':'))) {
        if (desktop == QLatin1String("gnome") || desktop == QLatin1String("unity"))
            programs.append({QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}});
        else if (desktop == QLatin1String("kde"))
            programs.append({QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}});
        else if (desktop == QLatin1String("x-cinnamon") || desktop == QLatin1String("cinnamon"))
            programs.append({QStringLiteral("cinnamon-settings"), {QStringLiteral("sound")}});
        else if (desktop == QLatin1String("mate"))
            programs.append(
                {QStringLiteral("mate-volume-control"), {QStringLiteral("--page=input")}});
    }
    return programs;
}

bool LinuxDesktop::OpenRecordingMixer() {
    for (const Program& program : MixerPrograms(services_.currentDesktop)) {
        const QString path = services_.findProgram(program.name);
        // A program that is missing or fails to start moves the search to the next one; false only
        // when none started.
        if (!path.isEmpty() && services_.startProgram(path, program.arguments))
            return true;
    }
    return false;
}

bool LinuxDesktop::ShowFolder(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    return services_.openUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}

// The file manager answers later: when it is not there (no service of that
// name, or it fails), the folder opens instead.
bool LinuxDesktop::ShowFile(const QString& file) {
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    // A file that does not exist, or the lack of a bus, goes straight to the folder.
    if (!info.exists() || services_.sessionBus.isEmpty())
        return ShowFolder(folder);
    if (busConnection_.isEmpty()) {
        // A name of this backend's own: a connection by that name is reused
        // whatever address is asked for.
        const QString name = QStringLiteral("tandix-desktop-%1").arg(quintptr(this), 0, 16);
        if (!QDBusConnection::connectToBus(services_.sessionBus, name).isConnected()) {
            // The failed connection is dropped by name, so a later call makes a fresh one rather
            // than reusing it.
            QDBusConnection::disconnectFromBus(name);
            return ShowFolder(folder);
        }
        busConnection_ = name;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManager, kFileManagerPath, kFileManager,
                                                       QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a start-up id.
    call.setArguments(
        {QStringList{QString::fromLatin1(QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded())},
         QString()}); // no start-up notification
    // The watcher has no parent and deletes itself once the answer arrives, so this method returns
    // true without waiting.
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection(busConnection_).asyncCall(call), nullptr);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openUrl = services_.openUrl, folder](QDBusPendingCallWatcher* answer) {
                         // An error answer, which includes a missing service, opens the folder;
                         // its result never reaches the caller.
                         if (answer->isError())
                             openUrl(QUrl::fromLocalFile(folder));
                         answer->deleteLater();
                     });
    return true;
}

bool LinuxDesktop::OpenWebPage(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    // StrictMode refuses malformed addresses, a scheme is required and file URLs are refused, so
    // only web-style addresses reach openUrl.
    if (!url.isValid() || url.scheme().isEmpty() || url.isLocalFile())
        return false;
    return services_.openUrl(url);
}

QString LinuxDesktop::ChooseFolder(QWidget* owner, const QString& title) {
    QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The dialog opens on the desktop folder, or on the home folder when there is none.
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    // Only existing folders can be confirmed; the dialog has a field to type a path.
    const QString folder =
        QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return QString();
    // Made absolute and cleaned, so no trailing separator or ".." parts reach the caller.
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}
