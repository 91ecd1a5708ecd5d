/*
 * Builds the Sound Activation and Splitting dialog and keeps a copy of every choice in its own
 * members, so it reports its state without reading its controls. The constructor builds the
 * widgets first, then lays them out and connects them, since both later steps need the widgets to
 * exist. It ends with a first Show. Show writes the members and then the controls while showing_
 * is set, so the handlers skip those changes. A user's change updates one member, runs
 * UpdateEnabled again, and emits changed with what Activation and Split put together from the
 * members.
 */
#include "soundruleswindow.h"

#include "core/settings/recordingchoices.h"
#include "gui/pictures/named.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>

namespace {

using Kind = SplitRule::Kind;

// Room before the controls that belong to the box or option above them.
constexpr int kIndent = 24;

// The range comes from the shared bounds, and setValue clamps to it. The spoken name tells a
// screen reader what the box means, because its visible caption can be a separate label placed
// after it, as with "seconds of silence".
QSpinBox* NumberBox(QWidget* parent, const char* name, ChoiceBounds bounds, const char* spoken) {
    auto* box = Named(new QSpinBox(parent), name);
    box->setRange(bounds.lowest, bounds.highest);
    box->setAccessibleName(QString::fromUtf8(spoken));
    return box;
}

// The buddy makes the caption's & letter move focus to the box. For example, Alt+T on
// "&Threshold:" focuses thresholdBox, so the box has to be created before its caption.
QLabel* Caption(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* label = Named(new QLabel(text, parent), name);
    label->setBuddy(buddy);
    return label;
}

// A row of controls that stays at the left.
QHBoxLayout* Row(std::initializer_list<QWidget*> controls, int indent = 0) {
    auto* row = new QHBoxLayout;
    row->addSpacing(indent);
    for (QWidget* control : controls)
        row->addWidget(control);
    // The indent spacing goes first, so dependent controls sit under their box or option. The
    // trailing stretch takes the spare width so the controls stay at the left.
    row->addStretch();
    return row;
}

} // namespace

SoundRulesWindow::SoundRulesWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("soundRulesWindow"));
    setWindowTitle(QStringLiteral("Sound Activation and Splitting"));
    BuildControls();
    LayOutControls();
    ConnectHandlers();
    // No activation leaves onSound_ off, and the other members keep their initialised values.
    // Because this runs inside Show, changed is not emitted while the window is being built.
    Show(std::nullopt, {}, true);
}

void SoundRulesWindow::BuildControls() {
    onSoundBox = Named(new QCheckBox(QStringLiteral("&Start recording when there is sound"), this),
                       "onSoundBox");
    onSoundBox->setToolTip(QStringLiteral(
        "Record waits until the input is louder than the threshold; the two seconds before "
        "that are kept, so the first word is not cut."));
    thresholdBox = NumberBox(this, "thresholdBox", kThresholdDbBounds, "Threshold in dBFS");
    thresholdBox->setSuffix(QStringLiteral(" dBFS"));
    thresholdBox->setToolTip(
        QStringLiteral("How loud counts as sound, in decibels below the loudest a recording "
                       "holds: -40 suits a voice in a quiet room, -55 a quiet source."));
    thresholdCaption =
        Caption(this, "thresholdCaption", QStringLiteral("&Threshold:"), thresholdBox);
    stopOnSilenceBox =
        Named(new QCheckBox(QStringLiteral("St&op after"), this), "stopOnSilenceBox");
    stopSecondsBox =
        NumberBox(this, "stopSecondsBox", kSilenceSecondsBounds, "Seconds of silence that stop");
    stopSecondsCaption =
        Caption(this, "stopSecondsCaption", QStringLiteral("seconds of silence"), stopSecondsBox);
    waitAgainBox =
        Named(new QCheckBox(QStringLiteral("then &wait for sound again"), this), "waitAgainBox");
    waitAgainBox->setToolTip(QStringLiteral(
        "The recording is saved, and the next sound starts a new one, until you press Stop."));

    splitCaption = Named(new QLabel(QStringLiteral("Split into parts:"), this), "splitCaption");
    splitCaption->setToolTip(QStringLiteral(
        "Each part is a file of its own; played one after another they hold the whole recording."));
    neverSplitOption = Named(new QRadioButton(QStringLiteral("&never"), this), "neverSplitOption");
    minutesSplitOption =
        Named(new QRadioButton(QStringLiteral("every"), this), "minutesSplitOption");
    // Both split options read "every", so only these accessible names tell a screen reader which
    // option is which.
    minutesSplitOption->setAccessibleName(QStringLiteral("Split every number of minutes"));
    partMinutesBox = NumberBox(this, "partMinutesBox", kPartMinutesBounds, "Minutes of each part");
    partMinutesCaption =
        Caption(this, "partMinutesCaption", QStringLiteral("&minutes"), partMinutesBox);
    megabytesSplitOption =
        Named(new QRadioButton(QStringLiteral("every"), this), "megabytesSplitOption");
    megabytesSplitOption->setAccessibleName(QStringLiteral("Split every number of megabytes"));
    partMegabytesBox =
        NumberBox(this, "partMegabytesBox", kPartMegabytesBounds, "Megabytes of each part");
    partMegabytesCaption =
        Caption(this, "partMegabytesCaption", QStringLiteral("M&B"), partMegabytesBox);
    partMegabytesCaption->setToolTip(QStringLiteral("1 MB is 1,000,000 bytes."));
    silenceSplitOption =
        Named(new QRadioButton(QStringLiteral("at each silence longer than"), this),
              "silenceSplitOption");
    partSilenceBox =
        NumberBox(this, "partSilenceBox", kSilenceSecondsBounds, "Seconds of silence that split");
    partSilenceCaption =
        Caption(this, "partSilenceCaption", QStringLiteral("s&econds"), partSilenceBox);
    silenceSplitOption->setToolTip(
        QStringLiteral("A new part starts with the sound after each silence: songs of a "
                       "radio show, tracks of a record."));

    stationByTitleBox = Named(
        new QCheckBox(QStringLiteral("Split a recorded station into one file per t&itle"), this),
        "stationByTitleBox");
    stationByTitleBox->setToolTip(QStringLiteral(
        "Record this Station keeps the station's own sound and cuts it where the station "
        "announces a new title, naming each file \"Artist - Title\". Off: one file for the "
        "whole recording."));

    // Hidden here; SetLocked shows it while a recording is under way.
    lockedNote = Named(new QLabel(QStringLiteral("A recording is under way: these are its "
                                                 "choices, and they can change once it stops."),
                                  this),
                       "lockedNote");
    lockedNote->setWordWrap(true);
    lockedNote->hide();
}

void SoundRulesWindow::LayOutControls() {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button is fetched only to give it an object name. Its rejected signal closes the
    // dialog through reject.
    closeButton = Named(buttons->button(QDialogButtonBox::Close), "closeButton");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(onSoundBox);
    layout->addLayout(Row({thresholdCaption, thresholdBox}, kIndent));
    layout->addLayout(Row({stopOnSilenceBox, stopSecondsBox, stopSecondsCaption}, kIndent));
    // Indented twice because waitAgainBox depends on stopOnSilenceBox, which itself depends on
    // onSoundBox.
    layout->addLayout(Row({waitAgainBox}, 2 * kIndent));
    layout->addSpacing(12);
    layout->addWidget(splitCaption);
    layout->addLayout(Row({neverSplitOption}, kIndent));
    layout->addLayout(Row({minutesSplitOption, partMinutesBox, partMinutesCaption}, kIndent));
    layout->addLayout(Row({megabytesSplitOption, partMegabytesBox, partMegabytesCaption}, kIndent));
    layout->addLayout(Row({silenceSplitOption, partSilenceBox, partSilenceCaption}, kIndent));
    layout->addSpacing(12);
    layout->addWidget(stationByTitleBox);
    layout->addSpacing(8);
    layout->addWidget(lockedNote);
    layout->addStretch();
    layout->addWidget(buttons);
    // With a fixed size the dialog follows its layout's size hint, so it grows when lockedNote is
    // shown and shrinks when the note is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Each handler keeps the new value and tells it; values that Show() sets are
// not the user's and are not told.
void SoundRulesWindow::ConnectHandlers() {
    // Turns a setter into a slot. The generic value parameter lets one wrapper serve both bool
    // toggled and int valueChanged. The setter runs first, so UpdateEnabled and Tell see the new
    // member.
    auto keep = [this](auto apply) {
        return [this, apply](auto value) {
            // Show's setChecked and setValue calls fire these signals. Without this check they
            // would emit changed, and they would overwrite stored values with the rounded numbers
            // the boxes show.
            if (showing_)
                return;
            apply(value);
            UpdateEnabled();
            Tell();
        };
    };
    connect(onSoundBox, &QCheckBox::toggled, this, keep([this](bool on) { onSound_ = on; }));
    connect(thresholdBox, &QSpinBox::valueChanged, this,
            keep([this](int db) { activation_.thresholdDb = db; }));
    connect(stopOnSilenceBox, &QCheckBox::toggled, this,
            keep([this](bool on) { stopOnSilence_ = on; }));
    connect(stopSecondsBox, &QSpinBox::valueChanged, this,
            keep([this](int seconds) { stopSeconds_ = seconds; }));
    connect(waitAgainBox, &QCheckBox::toggled, this,
            keep([this](bool on) { activation_.waitAgain = on; }));
    connect(stationByTitleBox, &QCheckBox::toggled, this,
            keep([this](bool on) { stationByTitle_ = on; }));
    const std::pair<QRadioButton*, Kind> options[] = {{neverSplitOption, Kind::None},
                                                      {minutesSplitOption, Kind::Minutes},
                                                      {megabytesSplitOption, Kind::Megabytes},
                                                      {silenceSplitOption, Kind::Silence}};
    for (const auto& [option, kind] : options) {
        // The init-capture copies the kind into each lambda. Radio buttons also report losing
        // their check, but only the newly selected one changes splitKind_.
        connect(option, &QRadioButton::toggled, this, keep([this, kind = kind](bool selected) {
                    if (selected)
                        splitKind_ = kind;
                }));
    }
    const std::pair<QSpinBox*, Kind> amounts[] = {{partMinutesBox, Kind::Minutes},
                                                  {partMegabytesBox, Kind::Megabytes},
                                                  {partSilenceBox, Kind::Silence}};
    for (const auto& [box, kind] : amounts) {
        connect(box, &QSpinBox::valueChanged, this,
                keep([this, kind = kind](int amount) { partAmounts_[int(kind)] = amount; }));
    }
}

void SoundRulesWindow::Show(const std::optional<SoundActivation>& activation,
                            const SplitRule& split, bool stationByTitle) {
    // Members are set before any control. A missing activation leaves activation_ and stopSeconds_
    // as they were, so turning sound activation back on brings back the last threshold and stop
    // time.
    stationByTitle_ = stationByTitle;
    onSound_ = activation.has_value();
    if (activation) {
        activation_ = *activation;
        stopOnSilence_ = activation->stopAfterSilenceSeconds.has_value();
        if (stopOnSilence_)
            stopSeconds_ = *activation->stopAfterSilenceSeconds;
    }
    splitKind_ = split.kind;
    // A None split leaves partAmounts_ untouched, so each kind keeps its last amount, at first 30
    // minutes, 650 MB or 2 seconds.
    if (split.kind != Kind::None)
        partAmounts_[int(split.kind)] = split.amount;

    showing_ = true;
    onSoundBox->setChecked(onSound_);
    // The boxes hold whole numbers. lround rounds halves away from zero, so -40.5 shows as -41,
    // while activation_ keeps the exact value until the user changes the box.
    thresholdBox->setValue(int(std::lround(activation_.thresholdDb)));
    stopOnSilenceBox->setChecked(stopOnSilence_);
    stopSecondsBox->setValue(int(std::lround(stopSeconds_)));
    waitAgainBox->setChecked(activation_.waitAgain);
    QRadioButton* const options[] = {neverSplitOption, minutesSplitOption, megabytesSplitOption,
                                     silenceSplitOption};
    // This array has to list the options in SplitRule::Kind's numeric order for int(splitKind_) to
    // pick the right one. Radio buttons sharing a parent are auto-exclusive, so checking this one
    // unchecks the previous one.
    options[int(splitKind_)]->setChecked(true);
    partMinutesBox->setValue(int(std::lround(partAmounts_[int(Kind::Minutes)])));
    partMegabytesBox->setValue(int(std::lround(partAmounts_[int(Kind::Megabytes)])));
    partSilenceBox->setValue(int(std::lround(partAmounts_[int(Kind::Silence)])));
    stationByTitleBox->setChecked(stationByTitle_);
    showing_ = false;
    // Runs once after all controls are set, because the handlers skipped it while showing_ was
    // true.
    UpdateEnabled();
}

void SoundRulesWindow::SetLocked(bool locked) {
    locked_ = locked;
    lockedNote->setVisible(locked);
    UpdateEnabled();
}

void SoundRulesWindow::UpdateEnabled() {
    // Locking disables every choice, while lockedNote and the Close button stay usable.
    const bool free = !locked_;
    auto enable = [](std::initializer_list<QWidget*> controls, bool on) {
        for (QWidget* control : controls)
            control->setEnabled(on);
    };
    enable({onSoundBox, splitCaption, neverSplitOption, minutesSplitOption, megabytesSplitOption,
            silenceSplitOption, stationByTitleBox},
           free);
    // A dependent control needs the window unlocked and every control it hangs on turned on. For
    // example, with sound activation on and stop-on-silence off, thresholdBox is enabled and
    // stopSecondsBox is not.
    enable({thresholdCaption, thresholdBox, stopOnSilenceBox}, free && onSound_);
    enable({stopSecondsBox, stopSecondsCaption, waitAgainBox}, free && onSound_ && stopOnSilence_);
    // Only the selected kind's amount box is enabled; the other boxes keep their values but cannot
    // be edited.
    enable({partMinutesBox, partMinutesCaption}, free && splitKind_ == Kind::Minutes);
    enable({partMegabytesBox, partMegabytesCaption}, free && splitKind_ == Kind::Megabytes);
    enable({partSilenceBox, partSilenceCaption}, free && splitKind_ == Kind::Silence);
}

void SoundRulesWindow::Tell() {
    // Every change sends the whole state, not just the field that changed.
    emit changed(Activation(), Split(), stationByTitle_);
}

std::optional<SoundActivation> SoundRulesWindow::Activation() const {
    if (!onSound_)
        return std::nullopt;
    SoundActivation activation = activation_;
    // The kept stopSeconds_ goes out only while the stop box is checked. For example, 10 seconds
    // with the box off gives no stop time, and the 10 stays for later.
    activation.stopAfterSilenceSeconds =
        stopOnSilence_ ? std::optional<double>(stopSeconds_) : std::nullopt;
    return activation;
}

SplitRule SoundRulesWindow::Split() const {
    // None gives a default-built SplitRule. Any other kind pairs with its own stored amount, for
    // example Megabytes with 650 before any change.
    if (splitKind_ == Kind::None)
        return {};
    return {splitKind_, partAmounts_[int(splitKind_)]};
}
