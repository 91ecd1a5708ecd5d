// The recording choices beyond quality and channels, kept in a settings file
// of their own: the file format in the Format panel, 16 bits for mono, and
// sound activation and splitting in a window of the Tools menu.
#include "mainwindow.h"

#include "formatpanel.h"
#include "gui/soundrules/soundruleswindow.h"

#include "core/settings/settingsfiles.h"

#include <QAction>
#include <QRadioButton>

void MainWindow::ConnectChoices() {
    connect(formatPanel, &FormatPanel::encodingChosen, this, [this](const Encoding& encoding) {
        RecordingChoices changed = choices_;
        changed.encoding = encoding;
        ChangeChoices(changed);
    });
    // Only the option that becomes selected counts: the others in the group
    // let go of their selection, also when a recording's format is shown.
    for (QRadioButton* channels : {monoOption, mono16Option, stereoOption}) {
        connect(channels, &QRadioButton::toggled, this, [this, channels](bool selected) {
            if (!selected)
                return;
            RecordingChoices changed = choices_;
            changed.mono16 = channels == mono16Option;
            ChangeChoices(changed);
        });
    }
    connect(soundRulesAction, &QAction::triggered, this, [this] { OpenSoundRules(); });
}

// The control that changed shows the change already.
void MainWindow::ChangeChoices(const RecordingChoices& choices) {
    if (choices == choices_)
        return;
    choices_ = choices;
    // A file that cannot be written is left as it was, as the other settings
    // files are; the window keeps the choice for this run.
    SettingsFiles(platform_.folders.settings).WriteChoices(choices_);
    UpdateConvertOption();
}

// While a recording is under way: its own choices, which cannot change.
void MainWindow::ShowChoices() {
    const bool idle = recorder_.state() == RecorderState::Idle;
    formatPanel->Show(idle ? choices_.encoding : recorder_.encoding());
    formatPanel->setEnabled(idle);
    if (soundRulesWindow_) {
        const std::optional<StationSource>& station = recorder_.stationSource();
        soundRulesWindow_->Show(idle ? choices_.activation : recorder_.activation(),
                                idle ? choices_.split : recorder_.split(),
                                idle || !station ? choices_.splitStationByTitle
                                                 : station->splitByTitle);
        soundRulesWindow_->SetLocked(!idle);
    }
    UpdateConvertOption();
}

// Opened beside the main window, which waits while it is open; each change
// counts at once.
void MainWindow::OpenSoundRules() {
    if (!soundRulesWindow_) {
        soundRulesWindow_ = new SoundRulesWindow(this);
        connect(soundRulesWindow_, &SoundRulesWindow::changed, this,
                [this](const std::optional<SoundActivation>& activation, const SplitRule& split,
                       bool stationByTitle) {
                    RecordingChoices changed = choices_;
                    changed.activation = activation;
                    changed.split = split;
                    changed.splitStationByTitle = stationByTitle;
                    ChangeChoices(changed);
                });
    }
    ShowChoices();
    soundRulesWindow_->open();
}
