/*
 * A modal form for one scheduled recording: its start time, whether it runs once, daily or on
 * chosen weekdays, its length, source, quality, channels, format and folder, and whether to wake
 * the computer. The constructor builds the widgets and loads a fresh single recording that starts
 * at the beginning of the next hour. SetRecording fills the widgets from a recording, and
 * recording() reads them back into a new one. accept closes the form only when Problem finds
 * nothing wrong. sources_ and the source combo box hold the same rows in the same order, index for
 * index.
 */
#include "scheduleeditor.h"

#include "gui/pictures/colours.h"
#include "gui/scheduledtasks/schedulecolumns.h"

#include "core/formats/fileformats.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Used when a recording has no length, as for a new one or one that records with the main window's
// settings.
constexpr int kDefaultMinutes = 60;
// A day: a longer slot would run into the next day's start of a daily one.
constexpr int kMostMinutes = 24 * 60;

} // namespace

ScheduleEditor::ScheduleEditor(ScheduleChoices choices, QWidget* parent)
    : QDialog(parent), choices_(std::move(choices)), sources_(choices_.sources()) {
    setWindowTitle(QStringLiteral("New Scheduled Recording"));

    time = new QTimeEdit(this);
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    once = new QRadioButton(QStringLiteral("Once, on"), this);
    date = new QDateEdit(this);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("ddd d MMM yyyy"));
    daily = new QRadioButton(QStringLiteral("Every day"), this);
    weekdays = new QRadioButton(QStringLiteral("On these days:"), this);
    auto* repeat = new QButtonGroup(this);
    for (QRadioButton* button : {once, daily, weekdays})
        repeat->addButton(button);
    auto* dayRow = new QHBoxLayout;
    // Qt::Monday is 1 and Qt::Sunday is 7, so days[i] stands for Qt::DayOfWeek(i + 1);
    // SetRecording and recording() rely on that.
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        auto* box = new QCheckBox(QLocale::c().dayName(day, QLocale::ShortFormat), this);
        days << box;
        dayRow->addWidget(box);
    }
    dayRow->addStretch();

    minutes = new QSpinBox(this);
    minutes->setRange(1, kMostMinutes);
    minutes->setSuffix(QStringLiteral(" min"));
    source = new QComboBox(this);
    for (const ScheduleSource& offered : sources_)
        source->addItem(offered.label);
    quality = new QComboBox(this);
    // Each quality's enum value is stored as item data, so rows are found with findData whatever
    // their order.
    quality->addItem(QStringLiteral("Telephone"), int(Quality::Telephone));
    quality->addItem(QStringLiteral("Radio"), int(Quality::Radio));
    quality->addItem(QStringLiteral("CD"), int(Quality::CD));
    channels = new QComboBox(this);
    // These rows carry no item data: the row index is cast straight to Channels and back, so they
    // must stay in the enum's order.
    channels->addItems(
        {QStringLiteral("Mono"), QStringLiteral("Mono 16-bit"), QStringLiteral("Stereo")});
    format = new QComboBox(this);
    for (const FileFormatFacts& each : FileFormats())
        format->addItem(each.caption, each.name);
    folder = new QLineEdit(this);
    // Read-only, so the folder changes only through the Choose… button.
    folder->setReadOnly(true);
    chooseFolderButton = new QPushButton(QStringLiteral("Choose…"), this);
    wake = new QCheckBox(QStringLiteral("Wake the computer for it"), this);
    wake->setToolTip(QStringLiteral("Only a computer that is asleep (suspended) can be woken; "
                                    "one that is switched off is not."));
    problem = new QLabel(this);
    problem->setWordWrap(true);
    QPalette warning = problem->palette();
    warning.setColor(QPalette::WindowText, kFailureColour);
    problem->setPalette(warning);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* when = new QGridLayout;
    when->addWidget(once, 0, 0);
    when->addWidget(date, 0, 1, Qt::AlignLeft);
    when->addWidget(daily, 1, 0);
    when->addWidget(weekdays, 2, 0);
    when->addLayout(dayRow, 2, 1);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder, 1);
    folderRow->addWidget(chooseFolderButton);
    auto* form = new QFormLayout;
    // Times and lengths are short; only the folder needs the width.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    folder->setMinimumWidth(folder->fontMetrics().averageCharWidth() * 40);
    form->addRow(QStringLiteral("Start at"), time);
    form->addRow(QStringLiteral("Repeat"), when);
    form->addRow(QStringLiteral("Length"), minutes);
    form->addRow(QStringLiteral("Source"), source);
    form->addRow(QStringLiteral("Quality"), quality);
    form->addRow(QStringLiteral("Channels"), channels);
    form->addRow(QStringLiteral("Format"), format);
    form->addRow(QStringLiteral("Folder"), folderRow);
    form->addRow(QString(), wake);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(problem);
    root->addWidget(buttons);

    connect(repeat, &QButtonGroup::buttonToggled, this, &ScheduleEditor::UpdateRepeat);
    connect(chooseFolderButton, &QPushButton::clicked, this, &ScheduleEditor::ChooseFolder);
    connect(buttons, &QDialogButtonBox::accepted, this, &ScheduleEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ScheduleEditor::reject);

    // At 14:20 the new start is 15:00; at 23:40 it is 00:00 on the next day, because addSecs moves
    // the date too.
    QDateTime start = choices_.now().addSecs(3600);
    start.setTime(QTime(start.time().hour(), 0));
    ScheduledRecording fresh;
    fresh.schedule = {Schedule::Repeat::Once, start.date(), start.time(), {}};
    SetRecording(fresh);
}

void ScheduleEditor::SetRecording(const ScheduledRecording& recording) {
    const Schedule& schedule = recording.schedule;
    time->setTime(schedule.time);
    // A single start that has passed shows its own date, not a clamped one.
    const QDate today = choices_.now().date();
    // For a single start three days ago the minimum becomes that day, so setDate keeps it rather
    // than moving it to today; a schedule without a valid date shows today.
    date->setMinimumDate(schedule.date.isValid() ? std::min(today, schedule.date) : today);
    date->setDate(schedule.date.isValid() ? schedule.date : today);
    once->setChecked(schedule.repeat == Schedule::Repeat::Once);
    daily->setChecked(schedule.repeat == Schedule::Repeat::Daily);
    weekdays->setChecked(schedule.repeat == Schedule::Repeat::Weekdays);
    for (int i = 0; i < days.size(); ++i)
        days[i]->setChecked(schedule.days.contains(Qt::DayOfWeek(i + 1)));
    wake->setChecked(recording.wake);

    // With no request the defaults apply: 60 minutes, CD, stereo, the first source and the
    // recording folder.
    const RecordingRequest request = recording.request.value_or(RecordingRequest{});
    // qRound turns a fractional length into whole minutes for the spin box, so 7.5 shows as 8.
    minutes->setValue(qRound(request.minutes.value_or(kDefaultMinutes)));
    quality->setCurrentIndex(quality->findData(int(request.quality.value_or(Quality::CD))));
    channels->setCurrentIndex(int(request.channels.value_or(Channels::Stereo)));
    format->setCurrentIndex(std::max(0, format->findData(request.format)));
    if (recording.request)
        SelectSource(request);
    else
        source->setCurrentIndex(0);
    folder->setText(request.output.isEmpty() ? choices_.folder() : request.output);
    problem->clear();
    UpdateRepeat();
}

// A source no longer offered (a device unplugged, a station forgotten) is
// kept as it is, so that editing the time does not change what is recorded.
void ScheduleEditor::SelectSource(const RecordingRequest& request) {
    for (int i = 0; i < sources_.size(); ++i) {
        if (sources_[i].input == request.input && sources_[i].stream == request.stream) {
            source->setCurrentIndex(i);
            return;
        }
    }
    // The added row is labelled as the list would label it, and sources_ grows with the combo box
    // so their indexes still match.
    sources_.append({UnlistedSourceText(request), request.input, request.stream});
    source->addItem(sources_.last().label);
    source->setCurrentIndex(int(sources_.size()) - 1);
}

ScheduledRecording ScheduleEditor::recording() const {
    ScheduledRecording recording;
    Schedule& schedule = recording.schedule;
    // Seconds and milliseconds are dropped, so 08:15:30 becomes 08:15.
    schedule.time = QTime(time->time().hour(), time->time().minute());
    if (once->isChecked()) {
        schedule.date = date->date();
    } else if (daily->isChecked()) {
        schedule.repeat = Schedule::Repeat::Daily;
    } else {
        schedule.repeat = Schedule::Repeat::Weekdays;
        for (int i = 0; i < days.size(); ++i)
            if (days[i]->isChecked())
                schedule.days << Qt::DayOfWeek(i + 1);
    }
    recording.wake = wake->isChecked();

    RecordingRequest request;
    // Every recording read back carries a full request, so one that used the main window's
    // settings no longer does once edited.
    request.minutes = minutes->value();
    request.quality = Quality(quality->currentData().toInt());
    request.channels = Channels(channels->currentIndex());
    request.format = format->currentData().toString();
    // value gives a source with empty input and stream when the index is out of range (an empty
    // combo box gives -1), which means the input chosen in the main window.
    const ScheduleSource chosen = sources_.value(source->currentIndex());
    request.input = chosen.input;
    request.stream = chosen.stream;
    request.output = folder->text();
    recording.request = request;
    return recording;
}

QString ScheduleEditor::Problem() const {
    const ScheduledRecording chosen = recording();
    const Schedule& schedule = chosen.schedule;
    // The checks run in this order and only the first problem is shown: a weekday schedule with no
    // days, then a single start at or before now, then an empty folder.
    if (schedule.repeat == Schedule::Repeat::Weekdays && schedule.days.isEmpty())
        return QStringLiteral("Choose at least one day.");
    // With <= a start equal to now is refused as well: at 08:15:00 a start of 08:15 counts as
    // passed.
    if (schedule.repeat == Schedule::Repeat::Once &&
        QDateTime(schedule.date, schedule.time) <= choices_.now())
        return QStringLiteral("That time has passed already.");
    if (chosen.request->output.isEmpty())
        return QStringLiteral("Choose a folder for the recordings.");
    return QString();
}

void ScheduleEditor::accept() {
    // The label is set even when the text is empty, which clears an earlier refusal.
    const QString refusal = Problem();
    problem->setText(refusal);
    if (refusal.isEmpty())
        QDialog::accept();
}

void ScheduleEditor::ChooseFolder() {
    const QString chosen = choices_.chooseFolder(this, folder->text());
    if (!chosen.isEmpty())
        folder->setText(chosen);
}

// Runs on every toggle in the repeat group and after each load, so the date can be edited only for
// a single start and the day boxes only for chosen weekdays.
void ScheduleEditor::UpdateRepeat() {
    date->setEnabled(once->isChecked());
    for (QCheckBox* box : days)
        box->setEnabled(weekdays->isChecked());
}
