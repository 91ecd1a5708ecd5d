#pragma once

#include "platform/commanddevice.h"

#include <QHash>
#include <QStringList>

// A capture device that records the command strings it is sent. A save
// writes an empty file at its path, so that file naming sees it taken.
class FakeCommandDevice : public CommandDevice {
  public:
    DeviceError Send(const QString& command) override;

    QStringList commands;
    // Answers for whole command strings; any other command answers None.
    QHash<QString, DeviceError> answers;
};
