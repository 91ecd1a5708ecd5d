/*
 * Maps the main settings to and from the main settings file's ten-field record, by field position.
 * Writing stores each option as a Boolean, the minutes and the address as strings, and each box as
 * 0, 1 or 2. Reading applies stricter or looser rules depending on the field. A written record
 * reads back the same, except that a box without a state comes back unticked.
 */
#include "mainsettings.h"

namespace {

bool OptionFromField(const SettingsField& field) {
    // Only a field whose text form is True selects an option, which means the Boolean true word or
    // the quoted string True. A number such as -1 does not select it.
    return field.textForm() == QLatin1String("True");
}

// Fields 7 to 9: an absent field gives unticked; anything but 0, 1 or 2 gives no state.
std::optional<Qt::CheckState> CheckStateFromField(const SettingsField& field) {
    bool ok = false;
    // An absent field converts to 0 and so gives unticked. A Boolean converts to -1 or 0, so false
    // gives unticked and true gives no state.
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

// A check box's state as the file stores it: 0 unticked, 1 ticked, 2 greyed.
int CheckValue(std::optional<Qt::CheckState> state) {
    if (!state)
        return 0;
    switch (*state) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    return 0;
}

} // namespace

QList<SettingsField> MainSettingsRecord(const MainSettings& s) {
    return {SettingsField::boolean(s.telephone),
            SettingsField::boolean(s.radio),
            SettingsField::boolean(s.cd),
            SettingsField::boolean(s.mono),
            SettingsField::boolean(s.stereo),
            SettingsField::string(s.minutes),
            SettingsField::number(CheckValue(s.convertToMp3)),
            SettingsField::number(CheckValue(s.startRecording)),
            SettingsField::number(CheckValue(s.startStream)),
            SettingsField::string(s.streamAddress)};
}

MainSettings MainSettingsFromRecord(const SettingsRecord& record) {
    MainSettings s;
    s.telephone = OptionFromField(record.field(0));
    s.radio = OptionFromField(record.field(1));
    s.cd = OptionFromField(record.field(2));
    s.mono = OptionFromField(record.field(3));
    // Unlike the other options, Stereo takes any Boolean form, so a nonzero number or the string
    // True also selects it.
    s.stereo = record.field(4).toBoolean();
    s.minutes = record.field(5).textForm();
    s.convertToMp3 = CheckStateFromField(record.field(6));
    s.startRecording = CheckStateFromField(record.field(7));
    s.startStream = CheckStateFromField(record.field(8));
    s.streamAddress = record.field(9).textForm();
    return s;
}
