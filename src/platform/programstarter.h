#pragma once

#include "core/system/commandline.h"

// Starts other programs, without waiting for them and keeping nothing of them.
class ProgramStarter {
  public:
    enum class Style { Normal, Minimized }; // both take the focus

    virtual ~ProgramStarter() = default;
    // False when the program cannot be started.
    virtual bool Start(const CommandLine& command, Style style) = 0;
};
