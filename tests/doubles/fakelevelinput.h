#pragma once

#include "platform/levelinput.h"

// A level input whose devices, default source and levels come from the test.
// It records the identifiers it is opened with, and resets and closes.
class FakeLevelInput : public LevelInput {
  public:
    QList<Device> Devices() override { return devices; }
    bool Open(int id) override {
        opened.append(id);
        open = openSucceeds;
        return openSucceeds;
    }
    void Reset() override {
        ++resets;
        open = false;
    }
    void Close() override {
        ++closes;
        open = false;
    }
    // Delivers levels the way the real input does: only while open.
    void Measure(const AudioLevels& measured) {
        if (open)
            emit levels(measured);
    }
    // The audio server goes away under the open input.
    void Fail() {
        if (open)
            emit failed();
    }

    QList<Device> devices{{0, QStringLiteral("Monitor of Built-in Audio"), true,
                           QStringLiteral("builtin.monitor"), true}};
    bool openSucceeds = true;
    bool open = false;
    QList<int> opened;
    int resets = 0;
    int closes = 0;
};
