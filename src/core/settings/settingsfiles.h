#pragma once

#include "mainsettings.h"
#include "recordingchoices.h"

#include <QString>

// The program's settings files in the settings folder, each read and written
// here: their names and bytes are those the program has always kept.
class SettingsFiles {
  public:
    explicit SettingsFiles(QString folder) : folder_(std::move(folder)) {}

    struct Main {
        MainSettings settings;
        bool found = false; // the file holds a record
        // The file is damaged (see ReadSettingsFileBytes): read as far as it
        // reads, and rewritten only when the user changes a setting.
        bool damaged = false;
    };
    Main ReadMain() const;
    // A file that cannot be written is left as it was; false then.
    bool WriteMain(const MainSettings& settings) const;

    // The folder recordings are saved in; empty: none chosen.
    QString ReadFolder() const;
    bool WriteFolder(const QString& folder) const;

    // The recording input chosen in the Tools menu, by the audio server's
    // name for it; empty: the server's default input.
    QString ReadInput() const;
    bool WriteInput(const QString& input) const;

    // The file format, sound activation and splitting, in "recording.conf":
    // a file newer than the others, in QSettings' INI format (see
    // RecordingChoicesText). A file in the older form is read as it always
    // was and written in the new form at the next save. A missing or
    // unreadable file gives the defaults.
    RecordingChoices ReadChoices() const;
    bool WriteChoices(const RecordingChoices& choices) const;

    // The files with formats of their own: the MP3 encoder's command and the
    // remembered stream addresses.
    QString EncoderPath() const;
    QString StreamListPath() const;

  private:
    QString Path(const char* name) const;
    QString ReadString(const char* name) const;
    bool WriteString(const char* name, const QString& value) const;

    QString folder_;
};
