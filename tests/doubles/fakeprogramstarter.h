#pragma once

#include "platform/programstarter.h"

#include <QList>

// A program starter that records the command lines it is given.
class FakeProgramStarter : public ProgramStarter {
  public:
    bool Start(const CommandLine& command, Style style) override {
        started.append(command);
        styles.append(style);
        return succeeds;
    }

    QList<CommandLine> started;
    QList<Style> styles;
    bool succeeds = true;
};
