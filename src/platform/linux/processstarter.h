#pragma once

#include "platform/programstarter.h"

// Starts a program as a process of its own with its argument list, never
// through a shell.
class ProcessStarter : public ProgramStarter {
  public:
    bool Start(const CommandLine& command, Style style) override;
};
