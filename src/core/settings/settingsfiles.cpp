#include "settingsfiles.h"

#include "core/files/paths.h"

namespace {
constexpr char kMainFile[] = "tndixrec.tdx";
constexpr char kFolderFile[] = "tndixrec2.tdx";
constexpr char kEncoderFile[] = "tndixrec3.tdx";
constexpr char kInputFile[] = "tndixrec4.tdx";
constexpr char kStreamListFile[] = "tandixURL.tdx";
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

QString SettingsFiles::EncoderPath() const {
    return Path(kEncoderFile);
}

QString SettingsFiles::StreamListPath() const {
    return Path(kStreamListFile);
}
