#pragma once

#include "settingsrecord.h"

#include <QString>

#include <optional>

// The two settings files of the main window, in the settings folder.
inline constexpr char kMainSettingsFile[] = "tndixrec.tdx";
inline constexpr char kFolderFile[] = "tndixrec2.tdx";
// The recording input chosen in the Tools menu: one record holding the audio
// server's name for it, empty for the server's default input.
inline constexpr char kInputFile[] = "tndixrec4.tdx";

// The ten values of the main settings file, in the file's order.
struct MainSettings {
    bool telephone = false; // telephoneOption
    bool radio = false;     // radioOption
    bool cd = false;        // cdOption
    bool mono = false;      // monoOption
    bool stereo = false;    // stereoOption
    QString minutes;        // minutesBox' text, empty without a selection
    int convertToMp3 = 0;   // convertToMp3Box: 0 unticked, 1 ticked, 2 greyed
    int startRecording = 0; // recordOnOpenBox
    int startStream = 0;    // streamOnOpenBox
    QString streamAddress;  // addressBox's text
};

QList<SettingsField> MainSettingsRecord(const MainSettings& settings);

// Fields 1 to 4 select their option only when their text form is "True".
bool OptionFromField(const SettingsField& field);
// Fields 7 to 9: an absent field gives unticked; anything but 0, 1 or 2 gives no state.
std::optional<Qt::CheckState> CheckStateFromField(const SettingsField& field);
// A check box's state as the file stores it: 0 unticked, 1 ticked, 2 greyed.
int CheckValue(Qt::CheckState state);
