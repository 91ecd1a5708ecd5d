#pragma once

#include <QString>

// The platform's version record: the numbers that name a Windows version.
// Platform id 1 is the Windows 95/98/ME family, 2 the NT family; any other
// (0 on systems that are not Windows) means the version is unknown.
struct VersionRecord {
    quint32 platformId = 0;
    quint32 majorVersion = 0;
    quint32 minorVersion = 0;
    quint32 buildNumber = 0;
};

// "95", "98", "ME", "NT3", "NT4", "2000", "XP", "Failed", or empty for a
// version the mapping does not know.
QString GetWindowsVersionName(const VersionRecord& version);
