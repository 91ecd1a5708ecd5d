#pragma once

#include "platform/commanddevice.h"

#include <QHash>
#include <QStringList>

#include <functional>

// A capture device that records the command strings it is sent, and the
// inputs it is told to record from. A save writes an empty file at its path,
// so that file naming sees it taken.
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
    void SetInput(const QString& source) override {
        input = source;
        inputs.append(source);
    }

    QStringList commands;
    // Answers for whole command strings; any other command answers None.
    QHash<QString, DeviceError> answers;
    std::function<void(int percent)> progressObserver;
    std::function<void(const DeviceEvent&)> eventObserver;
    qint64 freeSpace = -1;
    QString errorDetail;
    QString input;      // the last input set; empty: the default
    QStringList inputs; // every input set, in order
    // Runs while a save is under way, as a long copy would let it.
    std::function<void()> whileSaving;
};
