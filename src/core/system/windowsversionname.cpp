/*
 * Maps a version record to a short name: by minor version in the 95 family, and by major version
 * in the NT family.
 */
#include "windowsversionname.h"

QString GetWindowsVersionName(const VersionRecord& version) {
    if (version.platformId == 1) {
        switch (version.minorVersion) {
        case 0:
            return QStringLiteral("95");
        case 10:
            return QStringLiteral("98");
        case 90:
            return QStringLiteral("ME");
        default:
            return QString();
        }
    }
    if (version.platformId == 2) {
        switch (version.majorVersion) {
        case 3:
            return QStringLiteral("NT3");
        case 4:
            return QStringLiteral("NT4");
        case 5:
            // Major 5 with minor 0 is 2000; any other minor, 1 or 2 among them, gives XP.
            return version.minorVersion == 0 ? QStringLiteral("2000") : QStringLiteral("XP");
        default:
            return QString();
        }
    }
    return QStringLiteral("Failed");
}
