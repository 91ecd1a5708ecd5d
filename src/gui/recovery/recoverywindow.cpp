/*
 * Lists, in a three-column table, the recordings that were left unsaved, and lets the user save or
 * delete the chosen one. found_ and the table's rows stay in the same order, row for row. Forget
 * removes a row from both together and closes the window once none remain. A save may finish later
 * through a callback, and saving_ keeps both buttons disabled until it does.
 */
#include "recoverywindow.h"

#include "core/files/paths.h"
#include "core/recording/minutes.h"
#include "core/recording/recordingname.h"
#include "gui/pictures/pictures.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Tandix Audio Recorder");

// A recording keeps the format, and so the ending, it was recorded in.
QString Ending(const UnsavedRecordings::Recording& recording) {
    return QFileInfo(recording.path).suffix();
}

QString DisplayName(const UnsavedRecordings::Recording& recording) {
    // Built from the same RecoveredBaseName call that SaveChosen starts from, so the table shows
    // the base name a save uses.
    return RecoveredBaseName(recording.started, recording.lastWritten, false) + '.' +
           Ending(recording);
}

} // namespace

RecoveryWindow::RecoveryWindow(UnsavedRecordings& recordings,
                               QList<UnsavedRecordings::Recording> found,
                               std::function<QString()> folder, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), recordings_(recordings), found_(std::move(found)),
      folder_(std::move(folder)), dialogs_(dialogs) {
    setObjectName(QStringLiteral("RecoveryWindow"));
    setWindowTitle(QStringLiteral("Recovered Recordings"));
    setWindowIcon(ProgramIcon());

    explanation = new QLabel(
        QStringLiteral("These recordings were not saved when Tandix Audio Recorder last ended "
                       "(it was stopped abruptly or the computer lost power). Save them into "
                       "your recording folder, or delete them. Those you leave here are offered "
                       "again the next time the program starts."),
        this);
    explanation->setWordWrap(true);

    // One row per found recording in found_'s order, so a row's index is also the recording's
    // index in found_.
    table = new QTableWidget(static_cast<int>(found_.size()), 3, this);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Recorded on"), QStringLiteral("Length")});
    // Whole rows are chosen, one at a time, so currentRow names the recording acted on.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->setWordWrap(false);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    for (int row = 0; row < found_.size(); ++row) {
        const UnsavedRecordings::Recording& recording = found_[row];
        table->setItem(row, 0, new QTableWidgetItem(DisplayName(recording)));
        table->setItem(
            row, 1,
            new QTableWidgetItem(recording.started.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        table->setItem(row, 2,
                       new QTableWidgetItem(FormatElapsed(NearestSeconds(recording.milliseconds))));
    }
    // The first row is chosen so that Save and Delete work at once; an empty list leaves both
    // disabled.
    if (!found_.isEmpty())
        table->selectRow(0);

    saveButton = new QPushButton(QStringLiteral("Save"), this);
    deleteButton = new QPushButton(QStringLiteral("Delete..."), this);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    status = new QLabel(this);
    status->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveButton);
    buttons->addWidget(deleteButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* root = new QVBoxLayout(this);
    root->addWidget(explanation);
    root->addWidget(table);
    root->addWidget(status);
    root->addLayout(buttons);
    resize(560, 320);

    connect(saveButton, &QPushButton::clicked, this, &RecoveryWindow::SaveChosen);
    connect(deleteButton, &QPushButton::clicked, this, &RecoveryWindow::DeleteChosen);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(table, &QTableWidget::itemSelectionChanged, this, &RecoveryWindow::UpdateButtons);
    UpdateButtons();
}

void RecoveryWindow::UpdateButtons() {
    // Both checks are needed because currentRow can stay set while the selection is empty.
    const bool chosen = !saving_ && table->currentRow() >= 0 && !table->selectedItems().isEmpty();
    saveButton->setEnabled(chosen);
    deleteButton->setEnabled(chosen);
}

// A save across file systems copies in the background; the window goes on
// and its buttons wait for it.
void RecoveryWindow::SaveChosen() {
    const int row = table->currentRow();
    if (row < 0 || row >= found_.size())
        return;
    const UnsavedRecordings::Recording& recording = found_[row];
    // The folder is asked for at each save, so a folder changed while the window is open is used.
    const QString folder = folder_();
    const QString name =
        FreeName(folder, RecoveredBaseName(recording.started, recording.lastWritten, false),
                 Ending(recording));
    const QString target = JoinPath(folder, name + '.' + Ending(recording));
    // saving_ is set before Save, so a callback that runs at once still finds it set and clears
    // it.
    saving_ = true;
    UpdateButtons();
    status->setText(QStringLiteral("Saving as \"%1\"...").arg(QDir::toNativeSeparators(target)));
    recordings_.Save(recording, target, this,
                     [this, path = recording.path, target](bool saved, const QString& reason) {
                         saving_ = false;
                         SaveFinished(path, target, saved, reason);
                     });
}

void RecoveryWindow::SaveFinished(const QString& path, const QString& target, bool saved,
                                  const QString& reason) {
    // On failure the recording stays listed and the buttons come back.
    if (!saved) {
        status->clear();
        UpdateButtons();
        dialogs_.ShowMessage(this,
                             QStringLiteral("The recording could not be saved as \"%1\": %2.")
                                 .arg(QDir::toNativeSeparators(target), reason),
                             kTitle, Dialogs::Icon::Critical, Dialogs::Wait::No);
        return;
    }
    status->setText(QStringLiteral("Saved as \"%1\".").arg(QDir::toNativeSeparators(target)));
    // Looked up by path rather than by the row chosen when saving began, because the selection may
    // have moved during the save.
    for (int row = 0; row < found_.size(); ++row) {
        if (found_[row].path == path)
            return Forget(row);
    }
}

void RecoveryWindow::DeleteChosen() {
    const int row = table->currentRow();
    if (row < 0 || row >= found_.size())
        return;
    const UnsavedRecordings::Recording& recording = found_[row];
    // The question reuses the date and length cells' text, so it reads as the table does.
    if (!dialogs_.AskYesNo(this,
                           QStringLiteral("Delete the recording of %1, %2 long? It cannot be "
                                          "brought back.")
                               .arg(table->item(row, 1)->text(), table->item(row, 2)->text()),
                           kTitle))
        return;
    QString reason;
    // On failure the recording stays listed and the reason is shown.
    if (!recordings_.Delete(recording, &reason)) {
        dialogs_.ShowMessage(this,
                             QStringLiteral("The recording could not be deleted: %1.").arg(reason),
                             kTitle, Dialogs::Icon::Critical, Dialogs::Wait::No);
        return;
    }
    status->setText(QStringLiteral("Deleted."));
    Forget(row);
}

void RecoveryWindow::Forget(int row) {
    // found_ and the table lose the same row, which keeps their indices matched.
    found_.removeAt(row);
    table->removeRow(row);
    // With nothing left to recover, the window closes.
    if (found_.isEmpty())
        close();
    else
        UpdateButtons();
}
