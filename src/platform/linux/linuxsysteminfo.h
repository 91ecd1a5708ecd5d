#pragma once

#include "platform/systeminfo.h"

// Linux is not Windows: the version record is the one a failed query
// leaves (platform id 0) and there is no Windows folder.
class LinuxSystemInfo : public SystemInfo {
  public:
    VersionRecord Version() override { return {}; }
    quint32 WindowsDirectory(QByteArray& buffer) override {
        buffer.fill('\0');
        return 0;
    }
};
