// The controls that show the recording setup: quality, channels, the file
// format, the minutes, the three boxes and the sound rules. Each shows what
// the setup holds, set quietly; each change the user makes goes to the
// setup, which saves it.
#include "mainwindow.h"

#include "formatpanel.h"
#include "gui/soundrules/soundruleswindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Option buttons of a group can all end up unselected: the group lets go of
// its selection while one is cleared.
void SetOption(QRadioButton* option, bool selected) {
    if (selected || !option->isChecked()) {
        option->setChecked(selected);
        return;
    }
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

void SetQuietly(QCheckBox* box, Qt::CheckState state) {
    const QSignalBlocker quiet(box);
    box->setCheckState(state);
}

} // namespace

// Each handler runs when its control's value changes by a click; an
// option's only when it becomes selected. Values shown from the setup are
// set quietly.
void MainWindow::ConnectSetup() {
    const std::pair<QRadioButton*, Quality> qualities[] = {{telephoneOption, Quality::Telephone},
                                                           {radioOption, Quality::Radio},
                                                           {cdOption, Quality::CD}};
    for (const auto& [option, quality] : qualities) {
        connect(option, &QRadioButton::toggled, this, [this, quality](bool selected) {
            if (selected)
                setup_.SetQuality(quality);
        });
    }
    const std::pair<QRadioButton*, Channels> channels[] = {{monoOption, Channels::Mono},
                                                           {mono16Option, Channels::Mono16},
                                                           {stereoOption, Channels::Stereo}};
    for (const auto& [option, chosen] : channels) {
        connect(option, &QRadioButton::toggled, this, [this, chosen](bool selected) {
            if (selected)
                setup_.SetChannels(chosen);
        });
    }
    connect(formatPanel, &FormatPanel::encodingChosen, &setup_, &RecordingSetup::SetEncoding);
    // "no limit" is kept as no selection, as older versions keep it.
    connect(minutesBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        setup_.SetMinutesText(index > 0 ? minutesBox->currentText() : QString());
        ShowTimes(recorder_.elapsedSeconds()); // a limit applies to the recording under way
    });
    connect(convertToMp3Box, &QCheckBox::stateChanged, this, &MainWindow::EncoderCheck);
    connect(recordOnOpenBox, &QCheckBox::stateChanged, this,
            [this] { setup_.SetStartWhenOpened(recordOnOpenBox->checkState()); });
    connect(streamOnOpenBox, &QCheckBox::stateChanged, this,
            [this] { setup_.SetStreamWhenOpened(streamOnOpenBox->checkState()); });
    connect(soundRulesAction, &QAction::triggered, this, [this] { OpenSoundRules(); });
    connect(&setup_, &RecordingSetup::changed, this, &MainWindow::ShowSetup);
}

// While a recording is under way, the format panels show its own format,
// which cannot change; a station recorded as it is broadcast has its own.
void MainWindow::ShowSetup() {
    ShowQualityAndChannels();
    const bool idle = recorder_.state() == RecorderState::Idle;
    if (!idle && recorder_.stationSource())
        formatPanel->ShowAsBroadcast();
    else
        formatPanel->Show(idle ? setup_.encoding() : recorder_.encoding());
    formatPanel->setEnabled(idle);
    const int minutes =
        setup_.minutesText().isEmpty() ? 0 : minutesBox->findText(setup_.minutesText());
    {
        const QSignalBlocker quiet(minutesBox);
        minutesBox->setCurrentIndex(std::max(minutes, 0));
    }
    SetQuietly(convertToMp3Box, setup_.convertToMp3());
    SetQuietly(recordOnOpenBox, setup_.startWhenOpened());
    SetQuietly(streamOnOpenBox, setup_.streamWhenOpened());
    if (soundRulesWindow_) {
        const std::optional<StationSource>& station = recorder_.stationSource();
        soundRulesWindow_->Show(idle ? setup_.activation() : recorder_.activation(),
                                idle ? setup_.split() : recorder_.split(),
                                idle || !station ? setup_.splitStationByTitle()
                                                 : station->splitByTitle);
        soundRulesWindow_->SetLocked(!idle);
    }
    UpdateConvertOption();
}

// The setup's quality and channels, or while an input is recorded, the
// recording's own: a scheduled start may record what the window would not
// choose. A station recorded as it is broadcast has neither.
void MainWindow::ShowQualityAndChannels() {
    QRadioButton* const qualities[] = {telephoneOption, radioOption, cdOption};
    QRadioButton* const channelOptions[] = {monoOption, mono16Option, stereoOption};
    if (recorder_.busy() && recorder_.stationSource()) {
        for (QRadioButton* option : {qualities[0], qualities[1], qualities[2], channelOptions[0],
                                     channelOptions[1], channelOptions[2]}) {
            const QSignalBlocker quiet(option);
            SetOption(option, false);
        }
        return;
    }
    Quality quality = setup_.quality();
    Channels channels = setup_.channels();
    if (recorder_.busy()) {
        const std::optional<Quality> recorded = QualityOf(recorder_.format());
        const std::optional<Channels> recordedChannels = ChannelsOf(recorder_.format());
        if (recorded && recordedChannels) {
            quality = *recorded;
            channels = *recordedChannels;
        }
    }
    for (QRadioButton* option : qualities) {
        const QSignalBlocker quiet(option);
        SetOption(option, option == qualities[int(quality)]);
    }
    for (QRadioButton* option : channelOptions) {
        const QSignalBlocker quiet(option);
        SetOption(option, option == channelOptions[int(channels)]);
    }
}

// The MP3 conversion is offered only while "CD " quality is selected, for
// recordings made as WAV: the encoder reads WAV files.
void MainWindow::UpdateConvertOption() {
    const std::optional<Quality> shown =
        cdOption->isChecked() ? std::optional(Quality::CD) : std::nullopt;
    convertToMp3Box->setVisible(Mp3ConversionOffered(shown, setup_.encoding().format));
}

// The address box's text, when the user picks or deletes an address.
void MainWindow::SaveStreamAddress() {
    setup_.SetStreamAddress(addressBox->currentText());
}

// Opened beside the main window, which waits while it is open; each change
// counts at once.
void MainWindow::OpenSoundRules() {
    if (!soundRulesWindow_) {
        soundRulesWindow_ = new SoundRulesWindow(this);
        connect(soundRulesWindow_, &SoundRulesWindow::changed, &setup_,
                &RecordingSetup::SetSoundRules);
    }
    ShowSetup();
    soundRulesWindow_->open();
}
