#pragma once

#include "core/recording/audioformat.h"
#include "core/recording/encoding.h"
#include "core/recording/qualitypreset.h"
#include "core/recording/soundrules.h"
#include "core/settings/mainsettings.h"
#include "core/settings/recordingchoices.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The input a recording takes, by the rule every front end shares: the
// chosen input when the audio server has it, else the server's default.
struct InputChoice {
    QString input; // the server's name for it; empty: the server's default input
    // The chosen input the server no longer has; empty when it was there.
    QString gone;
    // What the user is told when the chosen input is gone; empty otherwise.
    QString Notice() const;
};

// The MP3 conversion is offered for CD-quality WAV recordings only: the
// encoder reads those.
bool Mp3ConversionOffered(std::optional<Quality> quality, FileFormat format);

// Every choice the user has made for the next recording: quality, channels,
// file format and level, input, folder, minutes, sound activation,
// splitting, MP3 conversion, and what starts when the program opens. Read
// once from the settings files, and each change written at once to the file
// that keeps it, in the bytes the program has always written. The windows
// show it and change it; recordings are planned from it.
class RecordingSetup : public QObject {
    Q_OBJECT

  public:
    explicit RecordingSetup(QString settingsFolder, QObject* parent = nullptr);

    // Reads the settings files; nothing is written.
    void Load();
    // The window's start-up: the main settings file, when it read cleanly,
    // is written back as the program writes it (an older, shorter file is
    // completed). A damaged one is used as far as it reads, and rewritten
    // only when a setting changes.
    void WriteBackMainFile() const;
    const QString& settingsFolder() const { return settingsFolder_; }

    Quality quality() const;
    Channels channels() const;
    // The quality and channels as the capture takes them.
    AudioFormat format() const;
    const Encoding& encoding() const { return choices_.encoding; }
    const std::optional<SoundActivation>& activation() const { return choices_.activation; }
    const SplitRule& split() const { return choices_.split; }
    bool splitStationByTitle() const { return choices_.splitStationByTitle; }
    // The limit as the minutes box names it; empty: no limit.
    const QString& minutesText() const { return main_.minutes; }
    std::optional<double> minutes() const;
    // "Convert to MP3 after recording stops", as ticked.
    Qt::CheckState convertToMp3() const { return Ticked(main_.convertToMp3); }
    Qt::CheckState startWhenOpened() const { return Ticked(main_.startRecording); }
    Qt::CheckState streamWhenOpened() const { return Ticked(main_.startStream); }
    // "Start recording when Audio Recorder opens", as the file held it at
    // start-up: that run is unattended.
    bool startedWhenOpened() const { return startedWhenOpened_; }
    const QString& streamAddress() const { return main_.streamAddress; }
    // The recording folder; empty: none chosen.
    const QString& folder() const { return folder_; }
    // The input chosen in Tools > Recording Input; empty: the default input.
    const QString& input() const { return input_; }
    InputChoice InputToRecord(const std::function<bool(const QString&)>& inputExists) const;

    // Each change is written at once; a file that cannot be written is left
    // as it was, and the choice holds for this run.
    void SetQuality(Quality quality);
    void SetChannels(Channels channels);
    void SetEncoding(const Encoding& encoding);
    void SetSoundRules(const std::optional<SoundActivation>& activation, const SplitRule& split,
                       bool splitStationByTitle);
    void SetMinutesText(const QString& minutes);
    void SetConvertToMp3(Qt::CheckState state);
    // Unticks the conversion for this run only: the encoder is missing. The
    // file keeps its tick until another setting is saved.
    void WithdrawConvertToMp3();
    void SetStartWhenOpened(Qt::CheckState state);
    void SetStreamWhenOpened(Qt::CheckState state);
    void SetStreamAddress(const QString& address);
    // The address as it is being typed: written with the next change, not
    // at each keystroke. SetStreamAddress writes it at once.
    void TypeStreamAddress(const QString& address) { main_.streamAddress = address; }
    void SetFolder(const QString& folder);
    void SetInput(const QString& input);

  signals:
    void changed();

  private:
    static Qt::CheckState Ticked(const std::optional<Qt::CheckState>& state) {
        return state.value_or(Qt::Unchecked);
    }
    void ChangeMain(const MainSettings& settings);
    void ChangeChoices(const RecordingChoices& choices);

    QString settingsFolder_;
    MainSettings main_; // as the window shows it: one quality, one of mono and stereo
    // The main settings file as read, when it read cleanly.
    std::optional<MainSettings> readMain_;
    RecordingChoices choices_; // the file format, 16-bit mono, sound rules
    QString folder_;
    QString input_;
    bool startedWhenOpened_ = false;
};
