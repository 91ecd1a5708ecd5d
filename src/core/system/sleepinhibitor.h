#pragma once

#include <QString>

// Keeps the machine awake while a recording runs: a computer that goes to
// sleep in the middle of a recording loses the rest of it.
class SleepInhibitor {
  public:
    virtual ~SleepInhibitor() = default;
    // Holds off sleep until Release(); a second Hold while held changes nothing.
    virtual void Hold(const QString& reason) = 0;
    virtual void Release() = 0;
};
