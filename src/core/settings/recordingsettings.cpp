#include "recordingsettings.h"

#include "core/files/paths.h"
#include "core/recording/minutes.h"
#include "core/recording/qualitypreset.h"
#include "core/recording/recorder.h"
#include "mainsettings.h"

RecordingSettings ReadRecordingSettings(const QString& settingsFolder) {
    const SettingsRecord main =
        ReadSettingsFile(JoinPath(settingsFolder, QLatin1String(kMainSettingsFile)));
    RecordingSettings settings;
    const std::optional<Qt::CheckState> startOnOpen = CheckStateFromField(main.field(7));
    settings.startOnOpen = startOnOpen && *startOnOpen != Qt::Unchecked;
    // The options are exclusive: of several the file selects, the last one
    // the window sets (CD, then Radio, then Telephone) is selected; "Stereo"
    // is read as any Boolean.
    const bool stereo = main.field(4).toBoolean();
    const std::pair<int, Quality> qualities[] = {
        {2, Quality::CD}, {1, Quality::Radio}, {0, Quality::Telephone}};
    for (const auto& [field, quality] : qualities) {
        if (OptionFromField(main.field(field))) {
            settings.format = FormatFor(quality, stereo);
            break;
        }
    }
    const QString minutes = main.field(5).textForm();
    if (MinutesEntries().contains(minutes))
        settings.minutes = MinutesFromText(minutes);
    settings.folder =
        ReadSettingsFile(JoinPath(settingsFolder, QLatin1String(kFolderFile))).field(0).textForm();
    settings.input =
        ReadSettingsFile(JoinPath(settingsFolder, QLatin1String(kInputFile))).field(0).textForm();
    return settings;
}

bool StartRecordingOnOpen(Recorder& recorder, const RecordingSettings& settings,
                          const std::function<bool(const QString& input)>& inputExists) {
    if (!settings.startOnOpen)
        return false;
    recorder.SetFormat(settings.format);
    recorder.SetLimitMinutes(settings.minutes);
    recorder.SetFolder(settings.folder);
    recorder.SetInput(settings.input.isEmpty() || inputExists(settings.input) ? settings.input
                                                                              : QString());
    recorder.SetUnattended(true);
    recorder.Record();
    return true;
}
