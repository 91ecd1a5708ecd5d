#pragma once

#include "core/files/programfolders.h"

#include <QString>

class Clock;
class CommandDevice;
class Desktop;
class Dialogs;
class ProgramStarter;
class SleepInhibitor;
class StreamPlayer;
class UnsavedRecordings;
class WaveInput;

// The operating-system services the windows use, handed to them in their
// constructors: real backends in the program, test doubles in tests.
struct Platform {
    CommandDevice& device;
    Dialogs& dialogs;
    Clock& clock;
    Desktop& desktop;
    WaveInput& waveInput;
    StreamPlayer& streamPlayer;
    ProgramStarter& programStarter;
    UnsavedRecordings& unsavedRecordings;
    SleepInhibitor& sleepInhibitor;

    // Where the settings files, the encoder and the help pages are.
    ProgramFolders folders;
    // Where a recording goes when its own folder cannot take it.
    QString rescueFolder;
};
