#pragma once

#include "platform/systeminfo.h"

#include <cstring>

// A system that answers with the version record and Windows folder given.
class FakeSystemInfo : public SystemInfo {
  public:
    VersionRecord Version() override { return version; }
    quint32 WindowsDirectory(QByteArray& buffer) override {
        buffer.fill('\0');
        std::memcpy(buffer.data(), windowsFolder.constData(), size_t(windowsFolder.size()));
        return quint32(windowsFolder.size());
    }

    VersionRecord version;
    QByteArray windowsFolder;
};
