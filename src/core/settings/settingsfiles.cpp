/*
 * Names each settings file in the settings folder and routes its reading and writing. The main
 * file goes through the main-settings record mapping, and the folder and input files each hold a
 * single string field. The choices file goes through the INI text of RecordingChoices. The encoder
 * and stream list files are only given a path here. Every path joins the folder given at
 * construction with a fixed file name.
 */
#include "settingsfiles.h"

#include "core/files/paths.h"

#include <QSaveFile>

namespace {
constexpr char kMainFile[] = "tndixrec.tdx";
constexpr char kFolderFile[] = "tndixrec2.tdx";
constexpr char kEncoderFile[] = "tndixrec3.tdx";
constexpr char kInputFile[] = "tndixrec4.tdx";
constexpr char kStreamListFile[] = "tandixURL.tdx";
constexpr char kChoicesFile[] = "recording.conf";
} // namespace

QString SettingsFiles::Path(const char* name) const {
    return JoinPath(folder_, QLatin1String(name));
}

SettingsFiles::Main SettingsFiles::ReadMain() const {
    const SettingsRecord record = ReadSettingsFile(Path(kMainFile));
    return {MainSettingsFromRecord(record), record.size() > 0, record.damaged()};
}

bool SettingsFiles::WriteMain(const MainSettings& settings) const {
    return WriteSettingsFile(Path(kMainFile), MainSettingsRecord(settings));
}

QString SettingsFiles::ReadString(const char* name) const {
    // Only the first field is used. A missing or empty file gives an absent field, and therefore
    // an empty string.
    return ReadSettingsFile(Path(name)).field(0).textForm();
}

bool SettingsFiles::WriteString(const char* name, const QString& value) const {
    return WriteSettingsFile(Path(name), {SettingsField::string(value)});
}

QString SettingsFiles::ReadFolder() const {
    return ReadString(kFolderFile);
}

bool SettingsFiles::WriteFolder(const QString& folder) const {
    return WriteString(kFolderFile, folder);
}

QString SettingsFiles::ReadInput() const {
    return ReadString(kInputFile);
}

bool SettingsFiles::WriteInput(const QString& input) const {
    return WriteString(kInputFile, input);
}

RecordingChoices SettingsFiles::ReadChoices() const {
    // The choices file is INI text rather than a comma record, so its raw bytes are read instead
    // of a record. A missing file gives no bytes, and therefore the defaults.
    return RecordingChoicesFromText(ReadSettingsFileBytes(Path(kChoicesFile)).bytes);
}

// Written whole or not at all, as the other files are: a reader never sees
// half a file, and a file that cannot be written keeps its bytes.
bool SettingsFiles::WriteChoices(const RecordingChoices& choices) const {
    // The text is built completely before the destination is opened, so a failure to build it
    // leaves the file untouched.
    const std::optional<QByteArray> text = RecordingChoicesText(choices);
    if (!text)
        return false;
    QSaveFile file(Path(kChoicesFile));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(*text) != text->size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString SettingsFiles::EncoderPath() const {
    return Path(kEncoderFile);
}

QString SettingsFiles::StreamListPath() const {
    return Path(kStreamListFile);
}
