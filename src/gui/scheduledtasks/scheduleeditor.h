#pragma once

#include "core/schedules/scheduledrecording.h"
#include "gui/scheduledtasks/schedulechoices.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

// One scheduled recording's form: when it starts and how often, how long it
// records, from which source, in which quality and format, into which
// folder, and whether it wakes the computer. OK is refused, with the reason
// shown in the dialog, while the form cannot be scheduled.
class ScheduleEditor : public QDialog {
    Q_OBJECT

  public:
    // Starts as a new recording: once, at the next full hour, with the
    // defaults and `choices.folder()`.
    explicit ScheduleEditor(ScheduleChoices choices, QWidget* parent = nullptr);

    // Fills the form. A timer that an older version wrote (request unset)
    // keeps its start and gets the defaults for the rest.
    void SetRecording(const ScheduledRecording& recording);
    ScheduledRecording recording() const;
    // Why the form cannot be scheduled; empty when it can.
    QString Problem() const;

    void accept() override;

    QTimeEdit* time;
    QRadioButton* once;
    QDateEdit* date;
    QRadioButton* daily;
    QRadioButton* weekdays;
    QList<QCheckBox*> days; // Monday first
    QSpinBox* minutes;
    QComboBox* source;
    QComboBox* quality;
    QComboBox* channels;
    QComboBox* format;
    QLineEdit* folder;
    QPushButton* chooseFolderButton;
    QCheckBox* wake;
    QLabel* problem;
    QDialogButtonBox* buttons;

  private:
    void SelectSource(const RecordingRequest& request);
    void ChooseFolder();
    void UpdateRepeat();

    ScheduleChoices choices_;
    QList<ScheduleSource> sources_; // those in `source`, in its order
};
