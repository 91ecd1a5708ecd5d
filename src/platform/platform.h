#pragma once

#include "core/files/programfolders.h"

#include <QString>

class Clock;
class CommandDevice;
class Dialogs;
class ProgramRunner;
class ProgramStarter;
class SleepInhibitor;
class Shell;
class StreamPlayer;
class SystemInfo;
class UnsavedRecordings;
class WaveInput;

// The operating-system services the windows use, handed to them in their
// constructors: real backends in the program, test doubles in tests.
struct Platform {
    CommandDevice& device;
    Dialogs& dialogs;
    Clock& clock;
    Shell& shell;
    WaveInput& waveInput;
    StreamPlayer& streamPlayer;
    ProgramStarter& programStarter;
    ProgramRunner& programRunner;
    SystemInfo& systemInfo;
    UnsavedRecordings& unsavedRecordings;
    SleepInhibitor& sleepInhibitor;

    // Where the settings files, the encoder and the help pages are.
    ProgramFolders folders;
    // Where a recording goes when its own folder cannot take it.
    QString rescueFolder;
};
