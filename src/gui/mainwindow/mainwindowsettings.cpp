// The main window's settings: the main settings file mirrors ten controls,
// the folder file holds the recording folder. "Mono 16-bit" is "Mono" there,
// and 16-bit in the recording choices' file.
#include "mainwindow.h"

#include "core/settings/settingsfiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

MainSettings MainWindow::ShownSettings() const {
    MainSettings settings;
    settings.telephone = telephoneOption->isChecked();
    settings.radio = radioOption->isChecked();
    settings.cd = cdOption->isChecked();
    settings.mono = monoOption->isChecked() || mono16Option->isChecked();
    settings.stereo = stereoOption->isChecked();
    // "no limit" is stored as no selection, as older versions store it.
    settings.minutes = minutesBox->currentIndex() > 0 ? minutesBox->currentText() : QString();
    settings.convertToMp3 = convertToMp3Box->checkState();
    settings.startRecording = recordOnOpenBox->checkState();
    settings.startStream = streamOnOpenBox->checkState();
    settings.streamAddress = addressBox->currentText();
    return settings;
}

void MainWindow::SaveSettings() {
    // A file that cannot be written is left as it was; the controls keep their values.
    SettingsFiles(platform_.folders.settings).WriteMain(ShownSettings());
}

// Start-up: the controls show what the files hold, and the main file is
// written back as the program writes what it holds (an older, shorter file
// is completed), whatever start-up corrected on screen (a tick taken back for
// want of the encoder). A damaged file is used as far as it reads, and
// rewritten only when the user changes a setting.
void MainWindow::LoadSettings() {
    const SettingsFiles files(platform_.folders.settings);
    const SettingsFiles::Main stored = files.ReadMain();
    recordOnOpenInFile_ = stored.settings.startRecording.value_or(Qt::Unchecked) != Qt::Unchecked;
    // The command line's recording goes where the command line said.
    if (!commandLineRun_)
        recorder_.SetFolder(files.ReadFolder());
    folderEdit->setText(recorder_.folder());
    choices_ = files.ReadChoices();
    ShowSettings(stored.settings);
    ShowChoices();
    if (stored.found && !stored.damaged)
        files.WriteMain(stored.settings);
}

// The controls are set quietly, then what their handlers would do follows
// once: the MP3 option, and the encoder check of a ticked conversion box.
void MainWindow::ShowSettings(const MainSettings& settings) {
    const QList<QWidget*> controls{addressBox,      telephoneOption, radioOption,    cdOption,
                                   monoOption,      mono16Option,    stereoOption,   minutesBox,
                                   convertToMp3Box, recordOnOpenBox, streamOnOpenBox};
    for (QWidget* control : controls)
        control->blockSignals(true);
    addressBox->setEditText(settings.streamAddress);
    SetOption(telephoneOption, settings.telephone);
    SetOption(radioOption, settings.radio);
    SetOption(cdOption, settings.cd);
    // Of "Mono" and "Stereo" both selected, "Stereo" is, as it always was.
    choices_.mono16 = choices_.mono16 && settings.mono && !settings.stereo;
    SetOption(monoOption, settings.mono && !choices_.mono16);
    SetOption(mono16Option, choices_.mono16);
    SetOption(stereoOption, settings.stereo);
    // Without a choice in the file (a first start), CD stereo: what a
    // recording without a choice records, and written once the user changes
    // a setting.
    if (!settings.telephone && !settings.radio && !settings.cd)
        SetOption(cdOption, true);
    if (!settings.mono && !settings.stereo)
        SetOption(stereoOption, true);
    const int minutes = settings.minutes.isEmpty() ? -1 : minutesBox->findText(settings.minutes);
    minutesBox->setCurrentIndex(std::max(minutes, 0));
    const std::pair<QCheckBox*, std::optional<Qt::CheckState>> boxes[] = {
        {convertToMp3Box, settings.convertToMp3},
        {recordOnOpenBox, settings.startRecording},
        {streamOnOpenBox, settings.startStream}};
    for (const auto& [box, state] : boxes) {
        if (state)
            box->setCheckState(*state);
    }
    for (QWidget* control : controls)
        control->blockSignals(false);

    UpdateConvertOption();
    if (convertToMp3Box->checkState() != Qt::Unchecked && !EncoderPresent())
        EncoderCheck(); // unticks it and says where the encoder goes
}

// The MP3 conversion is offered only while "CD " quality is selected, for
// recordings made as WAV: the encoder reads WAV files.
void MainWindow::UpdateConvertOption() {
    convertToMp3Box->setVisible(cdOption->isChecked() &&
                                choices_.encoding.format == FileFormat::Wav);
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
