#pragma once

#include "core/system/sleepinhibitor.h"

#include <QStringList>

// A sleep inhibitor that records what it was asked, as "hold REASON" and
// "release".
class FakeSleepInhibitor : public SleepInhibitor {
  public:
    void Hold(const QString& reason) override {
        log.append(QStringLiteral("hold ") + reason);
        held = true;
    }
    void Release() override {
        log.append(QStringLiteral("release"));
        held = false;
    }

    QStringList log;
    bool held = false;
};
