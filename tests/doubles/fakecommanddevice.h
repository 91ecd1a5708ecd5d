#pragma once

#include "platform/commanddevice.h"

#include <QHash>
#include <QStringList>

#include <functional>

// A capture device that records the command strings it is sent. A save
// writes an empty file at its path, so that file naming sees it taken.
class FakeCommandDevice : public CommandDevice {
  public:
    DeviceError Send(const QString& command) override;
    void SetProgressObserver(std::function<void(int percent)> observer) override {
        progressObserver = std::move(observer);
    }

    QStringList commands;
    // Answers for whole command strings; any other command answers None.
    QHash<QString, DeviceError> answers;
    std::function<void(int percent)> progressObserver;
    // Runs while a save is under way, as a long copy would let it.
    std::function<void()> whileSaving;
};
