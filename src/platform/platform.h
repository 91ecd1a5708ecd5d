#pragma once

#include "core/files/programfolders.h"

class Desktop;
class Dialogs;
class ProgramStarter;
class StreamPlayer;
class UnsavedRecordings;
class WaveInput;

// The operating-system services the windows use, handed to them in their
// constructors: real backends in the program, test doubles in tests.
struct Platform {
    Dialogs& dialogs;
    Desktop& desktop;
    WaveInput& waveInput;
    StreamPlayer& streamPlayer;
    ProgramStarter& programStarter;
    UnsavedRecordings& unsavedRecordings;

    // Where the settings files, the encoder and the help pages are.
    ProgramFolders folders;
};
