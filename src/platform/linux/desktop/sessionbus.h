#pragma once

#include <QProcessEnvironment>
#include <QString>

// The session bus to use: `fromEnvironment` (DBUS_SESSION_BUS_ADDRESS), else
// the user session's bus socket in `runtimeFolder` (XDG_RUNTIME_DIR). Empty
// when there is none, and for an address that would start a bus daemon
// (autolaunch:) or names none (disabled:): the program never leaves a bus of
// its own running.
QString SessionBusAddress(const QString& fromEnvironment, const QString& runtimeFolder);

// Where there is no session bus (a plain X11 login), libdbus and GDBus launch
// a bus daemon through dbus-launch for whoever asks for one (Qt's X11
// accessibility and menu bar do), and it outlives the program. This sets an
// address that both refuse at once, so the program runs as it would without
// D-Bus. Call it first in main(); where a session bus exists it changes
// nothing.
void DisableSessionBusAutolaunch();

// The environment for programs the program starts: without the address
// DisableSessionBusAutolaunch set, so that they find a bus as they would
// have (a desktop's settings program may need one).
QProcessEnvironment ChildEnvironment();
