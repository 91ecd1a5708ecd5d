// The main window's settings: the main settings file mirrors ten controls,
// the folder file holds the recording folder.
#include "mainwindow.h"

#include "core/files/paths.h"
#include "core/settings/mainsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

void MainWindow::SaveSettings() {
    if (startingUp_) {
        settingsChangedDuringStartUp_ = true;
        return;
    }
    MainSettings settings;
    settings.telephone = telephoneOption->isChecked();
    settings.radio = radioOption->isChecked();
    settings.cd = cdOption->isChecked();
    settings.mono = monoOption->isChecked();
    settings.stereo = stereoOption->isChecked();
    settings.minutes = minutesBox->currentText();
    settings.convertToMp3 = CheckValue(convertToMp3Box->checkState());
    settings.startRecording = CheckValue(recordOnOpenBox->checkState());
    settings.startStream = CheckValue(streamOnOpenBox->checkState());
    settings.streamAddress = addressBox->currentText();
    // A file that cannot be written is left as it was; the controls keep their values.
    WriteSettingsFile(JoinPath(platform_.folders.settings, QLatin1String(kMainSettingsFile)),
                      MainSettingsRecord(settings));
}

void MainWindow::LoadSettings() {
    held_ =
        ReadSettingsFile(JoinPath(platform_.folders.settings, QLatin1String(kMainSettingsFile)));
    const std::optional<Qt::CheckState> recordOnOpen = CheckStateFromField(held_.field(7));
    recordOnOpenInFile_ = recordOnOpen && *recordOnOpen != Qt::Unchecked;
    recordingFolder_ =
        ReadSettingsFile(JoinPath(platform_.folders.settings, QLatin1String(kFolderFile)))
            .field(0)
            .textForm();
    recorder_.SetFolder(recordingFolder_);
    folderEdit->setText(recordingFolder_);
}

// Each control is set the way a user's change would set it, so a control
// whose value changes runs its handler; the last such save leaves the file
// holding the restored values.
void MainWindow::ApplySettings() {
    addressBox->setEditText(held_.field(9).textForm());
    SetOption(telephoneOption, OptionFromField(held_.field(0)));
    SetOption(radioOption, OptionFromField(held_.field(1)));
    SetOption(cdOption, OptionFromField(held_.field(2)));
    SetOption(monoOption, OptionFromField(held_.field(3)));
    SetOption(stereoOption, held_.field(4).toBoolean());
    const int minutes = minutesBox->findText(held_.field(5).textForm());
    if (minutes >= 0)
        minutesBox->setCurrentIndex(minutes);
    const QList<QCheckBox*> boxes{convertToMp3Box, recordOnOpenBox, streamOnOpenBox};
    for (int i = 0; i < boxes.size(); ++i) {
        if (const std::optional<Qt::CheckState> state = CheckStateFromField(held_.field(6 + i)))
            boxes[i]->setCheckState(*state);
    }
    if (cdOption->isChecked())
        convertToMp3Box->setVisible(true);
}

// The MP3 conversion is offered only while "CD " quality is selected.
void MainWindow::UpdateConvertOption() {
    convertToMp3Box->setVisible(cdOption->isChecked());
}

// Option buttons of a group can all end up unselected: the group lets go of
// its selection while one is cleared.
void MainWindow::SetOption(QRadioButton* option, bool selected) {
    if (selected || !option->isChecked()) {
        option->setChecked(selected);
        return;
    }
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}
