#include "mainsettings.h"

QList<SettingsField> MainSettingsRecord(const MainSettings& s) {
    return {SettingsField::boolean(s.telephone),   SettingsField::boolean(s.radio),
            SettingsField::boolean(s.cd),          SettingsField::boolean(s.mono),
            SettingsField::boolean(s.stereo),      SettingsField::string(s.minutes),
            SettingsField::number(s.convertToMp3), SettingsField::number(s.startRecording),
            SettingsField::number(s.startStream),  SettingsField::string(s.streamAddress)};
}

bool OptionFromField(const SettingsField& field) {
    return field.textForm() == QLatin1String("True");
}

std::optional<Qt::CheckState> CheckStateFromField(const SettingsField& field) {
    bool ok = false;
    const qint64 value = field.toInteger(&ok);
    if (!ok)
        return std::nullopt;
    switch (value) {
    case 0:
        return Qt::Unchecked;
    case 1:
        return Qt::Checked;
    case 2:
        return Qt::PartiallyChecked;
    default:
        return std::nullopt;
    }
}

int CheckValue(Qt::CheckState state) {
    switch (state) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    return 0;
}
