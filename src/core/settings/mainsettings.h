#pragma once

#include "settingsrecord.h"

#include <QString>

#include <optional>

// The ten values of the main settings file, in the file's order.
struct MainSettings {
    bool telephone = false; // telephoneOption
    bool radio = false;     // radioOption
    bool cd = false;        // cdOption
    bool mono = false;      // monoOption
    bool stereo = false;    // stereoOption
    QString minutes;        // minutesBox' text, empty without a selection
    // convertToMp3Box, recordOnOpenBox, streamOnOpenBox. Read from a file
    // that holds no usable state: none, and the box is left as it is.
    std::optional<Qt::CheckState> convertToMp3;
    std::optional<Qt::CheckState> startRecording;
    std::optional<Qt::CheckState> startStream;
    QString streamAddress; // addressBox's text

    bool operator==(const MainSettings&) const = default;
};

// The record as it is stored: a box without a state is stored unticked.
QList<SettingsField> MainSettingsRecord(const MainSettings& settings);
// A record read by the rules the file has always been read by: options
// select only from "True", "Stereo" from any Boolean, boxes from 0, 1 or 2.
MainSettings MainSettingsFromRecord(const SettingsRecord& record);
