/*
 * Fills a flat tree with one row per recording, and each row's name cell carries the file's path
 * under a data role. The window reads the path back through PathOf and changes it through SetPath
 * after a rename. Show rebuilds every row, RemoveChosen and MarkPlaying change rows in place, and
 * EditChosenName opens the name cell's editor.
 */
#include "recordingslist.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>

namespace {

// The path sits beside the shown name in the name column, so an elided or retyped name still leads
// to its file.
constexpr int kPathRole = Qt::UserRole;

} // namespace

RecordingsList::RecordingsList(QWidget* parent) : QTreeWidget(parent) {
    setAccessibleName(QStringLiteral("Recordings"));
    setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Length"),
                     QStringLiteral("Format"), QStringLiteral("Size")});
    setRootIsDecorated(false);
    setAlternatingRowColors(true);
    // Names that do not fit keep their start and their ending in sight.
    setTextElideMode(Qt::ElideMiddle);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers); // a double-click plays
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(kName, QHeaderView::Stretch);
}

void RecordingsList::Show(const QList<RecordingFile>& recordings) {
    const QString chosen = ChosenPath();
    const int chosenRow = indexOfTopLevelItem(Chosen());
    // Rebuilding sends no selection or change signals; the window updates its buttons itself after
    // Show.
    const QSignalBlocker quiet(this);
    clear();
    for (const RecordingFile& recording : recordings) {
        auto* item = new QTreeWidgetItem(this);
        item->setText(kName, recording.name);
        SetPath(item, recording.path);
        item->setText(kDate, recording.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        if (recording.milliseconds)
            item->setText(kLength, FormatLength(*recording.milliseconds));
        item->setText(kFormat, recording.format);
        item->setText(kSize, FormatSize(recording.bytes));
        item->setTextAlignment(kLength, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
        // Editable only through EditChosenName, because the view's edit triggers are off.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        if (recording.path == chosen)
            setCurrentItem(item);
    }
    // When the chosen recording is gone, the row it was in is chosen, held within the list. Chosen
    // row 5 in a new list of 3 chooses row 2. With nothing chosen before, chosenRow is -1 and row
    // 0 is chosen.
    if (!currentItem() && topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(qBound(0, chosenRow, topLevelItemCount() - 1)));
}

QTreeWidgetItem* RecordingsList::Chosen() const {
    return selectedItems().value(0);
}

QString RecordingsList::PathOf(const QTreeWidgetItem* item) {
    return item ? item->data(kName, kPathRole).toString() : QString();
}

void RecordingsList::SetPath(QTreeWidgetItem* item, const QString& path) {
    // Blocks the tree's signals so that storing the path is not taken for an edit by itemChanged
    // listeners.
    const QSignalBlocker quiet(item->treeWidget());
    item->setData(kName, kPathRole, path);
    item->setToolTip(kName, QDir::toNativeSeparators(path));
}

void RecordingsList::RemoveChosen() {
    QTreeWidgetItem* item = Chosen();
    if (!item)
        return;
    const int row = indexOfTopLevelItem(item);
    delete item;
    // Removing row 3 of 4 leaves 3 rows and chooses row 2, the new last one. An emptied list
    // chooses nothing.
    if (topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(qMin(row, topLevelItemCount() - 1)));
}

// A sign beside the name, which leaves the other columns' widths as they are.
void RecordingsList::MarkPlaying(const QString& path) {
    const QSignalBlocker quiet(this);
    const QIcon playing = style()->standardIcon(QStyle::SP_MediaPlay);
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        // An empty path clears every mark.
        item->setIcon(kName, !path.isEmpty() && PathOf(item) == path ? playing : QIcon());
    }
}

bool RecordingsList::EditChosenName() {
    QTreeWidgetItem* item = Chosen();
    if (!item)
        return false;
    editItem(item, kName);
    // Editors closed before are hidden until they are deleted.
    QLineEdit* editor = nullptr;
    // The one editor not hidden is the one editItem just opened; there is none when the item could
    // not be edited.
    for (QLineEdit* open : viewport()->findChildren<QLineEdit*>()) {
        if (!open->isHidden())
            editor = open;
    }
    if (!editor)
        return false;
    const QString name = item->text(kName);
    // Selects the name less its ending's length: a 10-character name with a 4-character ending
    // selects its first 6 characters.
    editor->setSelection(0, int(name.size() - RecordingEnding(name).size()));
    return true;
}
