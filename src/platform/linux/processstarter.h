#pragma once

#include "platform/programstarter.h"

// What a command line asks of the desktop on Linux, where the Windows
// programs that the command lines name do not exist.
struct DesktopAction {
    enum class Kind {
        Program,        // start the program with its arguments
        Open,           // Explorer: open a folder, a file or a web address
        RecordingMixer, // the Volume Control's recording view
    };
    Kind kind;
    QString target; // Open: the whole rest of the line, blanks included
};
DesktopAction ResolveDesktopAction(const CommandLine& command);

// Starts a program as a process of its own with its argument list, never
// through a shell. Explorer's command lines open their target with the
// desktop's handler; the Volume Control's recording view opens the desktop's
// recording mixer.
class ProcessStarter : public ProgramStarter {
  public:
    bool Start(const CommandLine& command, Style style) override;
};
