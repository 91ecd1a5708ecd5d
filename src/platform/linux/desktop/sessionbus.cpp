#include "sessionbus.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <sys/stat.h>

namespace {

constexpr char kNoBus[] = "disabled:";

bool IsSocket(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// A path in a D-Bus address: every byte but a few safe ones %-escaped.
QString EscapeAddressValue(const QString& value) {
    QString escaped;
    for (const char byte : value.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || QByteArrayView("-_/.\\*").contains(char(c));
        if (safe)
            escaped += QLatin1Char(char(c));
        else
            escaped += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return escaped;
}

} // namespace

QString SessionBusAddress(const QString& fromEnvironment, const QString& runtimeFolder) {
    if (!fromEnvironment.isEmpty()) {
        const bool noBus = fromEnvironment.contains(QLatin1String("autolaunch:")) ||
                           fromEnvironment.startsWith(QLatin1String("disabled:"));
        return noBus ? QString() : fromEnvironment;
    }
    if (runtimeFolder.isEmpty())
        return QString();
    // Where systemd's user session puts the bus, and libdbus and GDBus look.
    const QString socket = QDir(runtimeFolder).filePath(QStringLiteral("bus"));
    return IsSocket(socket) ? QStringLiteral("unix:path=") + EscapeAddressValue(socket) : QString();
}

void DisableSessionBusAutolaunch() {
    if (!SessionBusAddress(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                           qEnvironmentVariable("XDG_RUNTIME_DIR"))
             .isEmpty())
        return;
    // An address of a kind neither library knows: asking for the bus fails
    // at once, with no dbus-launch.
    qputenv("DBUS_SESSION_BUS_ADDRESS", kNoBus);
}

QProcessEnvironment ChildEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")) == QLatin1String(kNoBus))
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}
