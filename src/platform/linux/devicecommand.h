#pragma once

#include "platform/commanddevice.h"

#include <QString>

#include <optional>

// One capture device command string, taken apart.
struct DeviceCommand {
    enum class Verb {
        Invalid,
        Open,
        Close,
        CloseAll,
        SetTimeFormat,
        SetFormat,
        Seek,
        Record,
        Pause,
        Stop,
        Save
    };

    Verb verb = Verb::Invalid;
    DeviceError error = DeviceError::None; // why an Invalid command was refused
    QString alias;
    QString path; // save: the whole rest of the line

    // Set format: the values the command names; the others keep their setting.
    std::optional<int> tag;
    std::optional<int> channels;
    std::optional<int> samplesPerSecond;
    std::optional<int> bytesPerSecond;
    std::optional<int> alignment;
    std::optional<int> bitsPerSample;
};

// Keywords are matched without regard to case; words are separated by any
// run of blanks. The path of a save is taken as it stands.
DeviceCommand ParseDeviceCommand(const QString& text);
