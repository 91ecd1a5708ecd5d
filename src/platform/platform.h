#pragma once

#include "core/files/programfolders.h"

#include <QString>

#include <functional>

class Desktop;
class Dialogs;
class ProgramRunner;
class StreamPlayer;
class UnsavedRecordings;
class LevelInput;

// The operating-system services the windows use, handed to them in their
// constructors: real backends in the program, test doubles in tests.
struct Platform {
    Dialogs& dialogs;
    Desktop& desktop;
    LevelInput& levelInput;
    StreamPlayer& streamPlayer;
    ProgramRunner& programRunner;
    UnsavedRecordings& unsavedRecordings;

    // Where the settings files, the encoder and the help pages are.
    ProgramFolders folders;
    // Where recordings go when no folder of their own can take them, asked
    // each time: the Music folder, else home.
    std::function<QString()> rescueFolder;
};
