/*
 * Gathers what the settings files say about the next recording and, when they ask for it, starts
 * that recording at once. ReadRecordingSettings reads the main record, the recording choices, the
 * folder and the input through SettingsFiles. It uses ChosenFormat to turn the selected options
 * into an audio format. StartRecordingOnOpen then passes each value to the recorder before calling
 * Record.
 */
#include "recordingsettings.h"

#include "core/recording/minutes.h"
#include "core/recording/qualitypreset.h"
#include "core/recording/recorder.h"
#include "settingsfiles.h"

RecordingSettings ReadRecordingSettings(const QString& settingsFolder) {
    const SettingsFiles files(settingsFolder);
    const MainSettings main = files.ReadMain().settings;
    RecordingSettings settings;
    // A greyed box starts the recording just as a ticked one does. Only unticked, or no state at
    // all, leaves it unstarted.
    settings.startOnOpen = main.startRecording.value_or(Qt::Unchecked) != Qt::Unchecked;
    settings.choices = files.ReadChoices();
    // The choices are read before the format because the format needs their 16-bit mono flag.
    settings.format = ChosenFormat(main, settings.choices.mono16);
    // Only a minutes text that the window offers sets a limit. Any other text, an empty one
    // included, leaves minutes unset.
    if (MinutesEntries().contains(main.minutes))
        settings.minutes = MinutesFromText(main.minutes);
    settings.folder = files.ReadFolder();
    settings.input = files.ReadInput();
    return settings;
}

// Without a quality or a channel choice, CD and stereo, as the window shows
// them then.
AudioFormat ChosenFormat(const MainSettings& settings, bool mono16) {
    // The format is stereo unless Mono is selected alone, so with neither option or with both it
    // is stereo.
    const bool stereo = settings.stereo || !settings.mono;
    const Channels channels =
        stereo ? Channels::Stereo : (mono16 ? Channels::Mono16 : Channels::Mono);
    const std::pair<bool, Quality> qualities[] = {{settings.cd, Quality::CD},
                                                  {settings.radio, Quality::Radio},
                                                  {settings.telephone, Quality::Telephone}};
    for (const auto& [selected, quality] : qualities) {
        if (selected)
            return FormatFor(quality, channels);
    }
    return FormatFor(Quality::CD, channels);
}

bool StartRecordingOnOpen(Recorder& recorder, const RecordingSettings& settings,
                          const std::function<bool(const QString& input)>& inputExists) {
    if (!settings.startOnOpen)
        return false;
    recorder.SetFormat(settings.format);
    recorder.SetEncoding(settings.choices.encoding);
    recorder.SetActivation(settings.choices.activation);
    recorder.SetSplit(settings.choices.split);
    recorder.SetLimitMinutes(settings.minutes);
    recorder.SetFolder(settings.folder);
    // A chosen input that the server no longer has becomes the empty name, which means the default
    // input. inputExists is never called for an empty name.
    recorder.SetInput(settings.input.isEmpty() || inputExists(settings.input) ? settings.input
                                                                              : QString());
    recorder.SetUnattended(true);
    recorder.Record();
    return true;
}
