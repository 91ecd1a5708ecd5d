#pragma once

#include <QString>

// Whether `address` names a stream on a server across the network, by a
// scheme that the player fetches over a network connection: http, https, the
// ICY, RTSP and MMS schemes (case aside), and with a host. Addresses that
// open a file, a device, a pipe or a port of this computer (file:, fd:,
// udp:, pushfile:, …) are none. A playlist from the network may name only
// these: it must not make the program read local files or listen on a port.
bool IsNetworkAddress(const QString& address);
