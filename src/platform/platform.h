#pragma once

#include "core/files/programfolders.h"

class Dialogs;
class ProgramStarter;
class Shell;
class StreamPlayer;
class SystemInfo;
class UnsavedRecordings;
class WaveInput;

// The operating-system services the windows use, handed to them in their
// constructors: real backends in the program, test doubles in tests.
struct Platform {
    Dialogs& dialogs;
    Shell& shell;
    WaveInput& waveInput;
    StreamPlayer& streamPlayer;
    ProgramStarter& programStarter;
    SystemInfo& systemInfo;
    UnsavedRecordings& unsavedRecordings;

    // Where the settings files, the encoder and the help pages are.
    ProgramFolders folders;
};
