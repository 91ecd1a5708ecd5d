#pragma once

#include "core/recording/soundrules.h"

#include <QDialog>

#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;

// Tools > Sound Activation and Splitting: whether a recording waits for
// sound and ends on silence, how it is cut into parts, and whether a station
// recorded as it is broadcast is cut at each title. Every change is told at
// once; the window only closes.
class SoundRulesWindow : public QDialog {
    Q_OBJECT

  public:
    explicit SoundRulesWindow(QWidget* parent = nullptr);

    // Shows these choices; nothing is told. Values that a choice left off
    // keeps (a threshold, a part's length) stay as they were shown last.
    void Show(const std::optional<SoundActivation>& activation, const SplitRule& split,
              bool stationByTitle);
    // While a recording is under way its choices show and cannot change.
    void SetLocked(bool locked);

  signals:
    void changed(const std::optional<SoundActivation>& activation, const SplitRule& split,
                 bool stationByTitle);

  private:
    void BuildControls();
    void LayOutControls();
    void ConnectHandlers();
    // The controls that depend on another are usable only while it is on.
    void UpdateEnabled();
    void Tell();
    std::optional<SoundActivation> Activation() const;
    SplitRule Split() const;

    QCheckBox* onSoundBox;
    QLabel* thresholdCaption;
    QSpinBox* thresholdBox;
    QCheckBox* stopOnSilenceBox;
    QSpinBox* stopSecondsBox;
    QLabel* stopSecondsCaption;
    QCheckBox* waitAgainBox;
    QLabel* splitCaption;
    QRadioButton* neverSplitOption;
    QRadioButton* minutesSplitOption;
    QSpinBox* partMinutesBox;
    QLabel* partMinutesCaption;
    QRadioButton* megabytesSplitOption;
    QSpinBox* partMegabytesBox;
    QLabel* partMegabytesCaption;
    QRadioButton* silenceSplitOption;
    QSpinBox* partSilenceBox;
    QLabel* partSilenceCaption;
    QCheckBox* stationByTitleBox;
    QLabel* lockedNote;
    QAbstractButton* closeButton;

    // What the controls show, kept as each changes: the window never asks
    // its controls. Numbers of choices left off are kept for when they are
    // taken up again.
    bool onSound_ = false;
    SoundActivation activation_;
    bool stopOnSilence_ = false;
    double stopSeconds_ = 10;
    SplitRule::Kind splitKind_ = SplitRule::Kind::None;
    double partAmounts_[4] = {0, 30, 650, 2}; // by SplitRule::Kind
    bool stationByTitle_ = true;
    bool locked_ = false;
    bool showing_ = false; // Show() is setting the controls
};
