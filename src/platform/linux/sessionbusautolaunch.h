#pragma once

// Where there is no session bus (no address in the environment, none at
// $XDG_RUNTIME_DIR/bus: a plain X11 login), libdbus and GDBus launch a bus
// daemon through dbus-launch for whoever asks for one (Qt's X11 accessibility
// and menu bar do), and it outlives the program. This sets an address that
// both refuse at once, so the program runs as it would without D-Bus. Call it
// first in main(); where a session bus exists it changes nothing.
void DisableSessionBusAutolaunch();
