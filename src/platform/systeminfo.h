#pragma once

#include "core/system/windowsversionname.h"

#include <QByteArray>

// What the system tells about itself: its version record and its Windows
// folder, which a system that is not Windows does not have.
class SystemInfo {
  public:
    virtual ~SystemInfo() = default;
    virtual VersionRecord Version() = 0;
    // Writes the folder into `buffer` (NUL-terminated) and returns its
    // length; 0 when there is none.
    virtual quint32 WindowsDirectory(QByteArray& buffer) = 0;
};
