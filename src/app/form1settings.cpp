// The main window's settings: the main settings file mirrors ten controls,
// the folder file holds the recording folder.
#include "form1.h"

#include "common/paths.h"
#include "mainsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

void Form1::SaveSettings() {
    if (startingUp_) {
        settingsChangedDuringStartUp_ = true;
        return;
    }
    MainSettings settings;
    settings.telephone = Option1->isChecked();
    settings.radio = Option2->isChecked();
    settings.cd = Option3->isChecked();
    settings.mono = Option4->isChecked();
    settings.stereo = Option5->isChecked();
    settings.minutes = cmbMinutes->currentText();
    settings.convertToMp3 = CheckValue(Check1->checkState());
    settings.startRecording = CheckValue(Check2->checkState());
    settings.startStream = CheckValue(Check3->checkState());
    settings.streamAddress = cboURL->currentText();
    // A file that cannot be written is left as it was; the controls keep their values.
    WriteSettingsFile(JoinPath(platform_.folders.settings, QLatin1String(kMainSettingsFile)),
                      MainSettingsRecord(settings));
}

void Form1::LoadSettings() {
    held_ =
        ReadSettingsFile(JoinPath(platform_.folders.settings, QLatin1String(kMainSettingsFile)));
    const std::optional<Qt::CheckState> recordOnOpen = CheckStateFromField(held_.field(7));
    recordOnOpenInFile_ = recordOnOpen && *recordOnOpen != Qt::Unchecked;
    recordingFolder_ =
        ReadSettingsFile(JoinPath(platform_.folders.settings, QLatin1String(kFolderFile)))
            .field(0)
            .textForm();
    Text2->setText(recordingFolder_);
}

// Each control is set the way a user's change would set it, so a control
// whose value changes runs its handler; the last such save leaves the file
// holding the restored values.
void Form1::ApplySettings() {
    cboURL->setEditText(held_.field(9).textForm());
    SetOption(Option1, OptionFromField(held_.field(0)));
    SetOption(Option2, OptionFromField(held_.field(1)));
    SetOption(Option3, OptionFromField(held_.field(2)));
    SetOption(Option4, OptionFromField(held_.field(3)));
    SetOption(Option5, held_.field(4).toBoolean());
    const int minutes = cmbMinutes->findText(held_.field(5).textForm());
    if (minutes >= 0)
        cmbMinutes->setCurrentIndex(minutes);
    const QList<QCheckBox*> boxes{Check1, Check2, Check3};
    for (int i = 0; i < boxes.size(); ++i) {
        if (const std::optional<Qt::CheckState> state = CheckStateFromField(held_.field(6 + i)))
            boxes[i]->setCheckState(*state);
    }
    if (Option3->isChecked())
        Check1->setVisible(true);
}

// The MP3 conversion is offered only while "CD " quality is selected.
void Form1::UpdateConvertOption() {
    Check1->setVisible(Option3->isChecked());
}

// Option buttons of a group can all end up unselected: the group lets go of
// its selection while one is cleared.
void Form1::SetOption(QRadioButton* option, bool selected) {
    if (selected || !option->isChecked()) {
        option->setChecked(selected);
        return;
    }
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}
