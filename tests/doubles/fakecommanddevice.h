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
    void SetEventObserver(std::function<void(const DeviceEvent&)> observer) override {
        eventObserver = std::move(observer);
    }
    qint64 FreeRecordingSpace() const override { return freeSpace; }
    QString ErrorDetail() const override { return errorDetail; }

    QStringList commands;
    // Answers for whole command strings; any other command answers None.
    QHash<QString, DeviceError> answers;
    std::function<void(int percent)> progressObserver;
    std::function<void(const DeviceEvent&)> eventObserver;
    qint64 freeSpace = -1;
    QString errorDetail;
    // Runs while a save is under way, as a long copy would let it.
    std::function<void()> whileSaving;
};
