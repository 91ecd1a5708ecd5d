#include "platform/linux/sessionbusautolaunch.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>

void DisableSessionBusAutolaunch() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // Where systemd's user session puts the bus, and libdbus and GDBus look.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    if (!runtime.isEmpty() && stat((runtime + "/bus").constData(), &bus) == 0 &&
        S_ISSOCK(bus.st_mode))
        return;
    // An address of a kind neither library knows: asking for the bus fails
    // at once, with no dbus-launch.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
