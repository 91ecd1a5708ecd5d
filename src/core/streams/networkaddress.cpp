#include "networkaddress.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <array>

namespace {

// Schemes the player opens only as a client of a remote server. udp: is not
// one: its source listens on a local port.
constexpr std::array kNetworkSchemes{"http",  "https", "icy", "icyx", "rtsp", "rtspt",
                                     "rtspu", "rtsps", "mms", "mmsh", "mmst", "mmsu"};

} // namespace

bool IsNetworkAddress(const QString& address) {
    static const QRegularExpression schemeAndHost(
        QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://([^/?#]+)"));
    const QRegularExpressionMatch match = schemeAndHost.match(address);
    if (!match.hasMatch())
        return false;
    const QString scheme = match.captured(1).toLower();
    if (std::none_of(kNetworkSchemes.begin(), kNetworkSchemes.end(),
                     [&](const char* known) { return scheme == QLatin1String(known); }))
        return false;
    // A host, not only a user or a port: "http://:80/" names no server.
    return !QUrl(address).host().isEmpty();
}
