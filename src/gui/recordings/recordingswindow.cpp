/*
 * Keeps the recordings list in step with the recorder's saving folder and acts on the chosen file.
 * Refresh watches that folder and asks the lister to read it, and the lister's listed signal lands
 * in ShowList, which drops answers for an older folder. Playing goes through the window's own
 * player, whose playing, stopped and failed signals count only for the path in playing_. While a
 * name is being typed, a refresh is put off in refreshWanted_ and run once the editor closes.
 */
#include "recordingswindow.h"

#include "core/files/paths.h"
#include "core/recording/recorder.h"
#include "core/recordings/newname.h"
#include "core/recordings/recordingslister.h"
#include "gui/pictures/colours.h"
#include "gui/pictures/named.h"
#include "gui/pictures/pictures.h"
#include "gui/recordings/recordingslist.h"
#include "platform/desktop.h"
#include "platform/recordingsoundreader.h"
#include "platform/renamefile.h"
#include "platform/streamplayer.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Changes in the folder come in bursts (a copy, several files trashed): they
// are listed once, this long after the first.
constexpr int kSettleMs = 300;

QString FileName(const QString& path) {
    return QFileInfo(path).fileName();
}

QPushButton* Button(QWidget* owner, const char* name, const QString& caption) {
    auto* button = Named(new QPushButton(caption, owner), name);
    button->setAccessibleName(
        QString(caption).remove(QLatin1Char('&')).remove(QStringLiteral("...")));
    return button;
}

// A key that works while the list has the focus.
void AddKey(QTreeWidget* list, const QKeySequence& key, const std::function<void()>& run) {
    auto* action = new QAction(list);
    action->setShortcut(key);
    // Delete and F2 act only while the list itself has the focus, so keys typed in the name editor
    // or on a button do not trash or rename.
    action->setShortcutContext(Qt::WidgetShortcut);
    list->addAction(action);
    QObject::connect(action, &QAction::triggered, list, run);
}

} // namespace

RecordingsWindow::RecordingsWindow(StreamPlayer& player, Desktop& desktop, Recorder& recorder,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window), player_(player), desktop_(desktop), recorder_(recorder),
      lister_(new RecordingsLister(ReadRecordingSound, this)),
      watcher_(new QFileSystemWatcher(this)), settle_(new QTimer(this)) {
    setObjectName(QStringLiteral("RecordingsWindow"));
    setWindowTitle(QStringLiteral("Recordings"));
    setWindowIcon(ProgramIcon());

    folderLabel = Named(new QLabel(this), "folderLabel");
    QPalette caption = folderLabel->palette();
    caption.setColor(QPalette::WindowText, kLabelColour);
    folderLabel->setPalette(caption);
    // A long path is cut off rather than widening the window; its tip shows it whole.
    folderLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    list = Named(new RecordingsList(this), "recordingsList");
    // The label's "&d" mnemonic, set in ShowList, moves the focus to the list.
    folderLabel->setBuddy(list);

    playButton = Button(this, "playButton", QStringLiteral("&Play"));
    stopButton = Button(this, "stopButton", QStringLiteral("&Stop"));
    renameButton = Button(this, "renameButton", QStringLiteral("&Rename..."));
    trashButton = Button(this, "trashButton", QStringLiteral("Move to &Trash"));
    showButton = Button(this, "showButton", QStringLiteral("Show in &Folder"));
    closeButton = Button(this, "closeButton", QStringLiteral("&Close"));
    status = Named(new QLabel(this), "status");
    status->setAccessibleName(QStringLiteral("Status"));
    status->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {playButton, stopButton, renameButton, trashButton, showButton})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* root = new QVBoxLayout(this);
    root->addWidget(folderLabel);
    root->addWidget(list);
    root->addLayout(buttons);
    root->addWidget(status);
    resize(780, 420);

    AddKey(list, QKeySequence::Delete, [this] { Trash(); });
    AddKey(list, QKeySequence(Qt::Key_F2), [this] { StartRename(); });
    connect(playButton, &QPushButton::clicked, this, &RecordingsWindow::Play);
    connect(stopButton, &QPushButton::clicked, this, [this] {
        StopPlaying();
        Tell({});
    });
    connect(renameButton, &QPushButton::clicked, this, &RecordingsWindow::StartRename);
    connect(trashButton, &QPushButton::clicked, this, &RecordingsWindow::Trash);
    connect(showButton, &QPushButton::clicked, this, &RecordingsWindow::ShowInFolder);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // A double-click or Enter.
    connect(list, &QTreeWidget::itemActivated, this, &RecordingsWindow::Play);
    connect(list, &QTreeWidget::itemSelectionChanged, this, &RecordingsWindow::UpdateButtons);
    connect(list, &QTreeWidget::itemChanged, this, &RecordingsWindow::Renamed);
    // closeEditor comes whether the typed name was accepted or dropped. A refresh put off while
    // typing runs now, once.
    connect(list->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        editing_ = false;
        if (std::exchange(refreshWanted_, false))
            Refresh();
    });

    connect(lister_, &RecordingsLister::listed, this, &RecordingsWindow::ShowList);
    connect(&recorder_, &Recorder::saved, this, &RecordingsWindow::Refresh);
    connect(&recorder_, &Recorder::folderChanged, this, &RecordingsWindow::Refresh);
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(settle_, &QTimer::timeout, this, &RecordingsWindow::Refresh);
    // A running timer is not restarted, so a steady stream of changes is still listed about every
    // kSettleMs.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!settle_->isActive())
            settle_->start();
    });

    connect(&player_, &StreamPlayer::playing, this, [this](const QString& address) {
        // Reports only the recording this window last asked for; a start reported after Stop or
        // another Play says nothing.
        if (address == playing_)
            Tell(QStringLiteral("Playing \"%1\".").arg(FileName(address)));
    });
    connect(&player_, &StreamPlayer::stopped, this, [this](const QString& address) {
        PlayerStopped(address,
                      QStringLiteral("\"%1\" has played to its end.").arg(FileName(address)));
    });
    connect(
        &player_, &StreamPlayer::failed, this,
        [this](const QString& address, const QString& reason) {
            PlayerStopped(
                address,
                QStringLiteral("\"%1\" could not be played: %2.").arg(FileName(address), reason),
                true);
        });
    // Lists the folder at once and starts watching it. The buttons start disabled because no row
    // is chosen yet.
    Refresh();
    UpdateButtons();
}

RecordingsWindow::~RecordingsWindow() {
    // Stops the player so that a recording does not go on playing after the window is gone.
    StopPlaying();
}

void RecordingsWindow::closeEvent(QCloseEvent* event) {
    StopPlaying();
    QWidget::closeEvent(event);
}

void RecordingsWindow::Refresh() {
    if (editing_) {
        refreshWanted_ = true; // a new list would end the typing
        return;
    }
    folder_ = recorder_.FolderForSaving();
    // The same folder is not added again. A new folder replaces the watched one, so changes in a
    // folder no longer shown start no listing.
    if (!watcher_->directories().contains(folder_)) {
        if (!watcher_->directories().isEmpty())
            watcher_->removePaths(watcher_->directories());
        watcher_->addPath(folder_);
    }
    lister_->List(folder_);
}

void RecordingsWindow::ShowList(const QString& folder, const QList<RecordingFile>& recordings) {
    if (folder != folder_)
        return; // a folder no longer shown
    // A listing that arrives after typing began is dropped and read again when the editor closes.
    if (editing_) {
        refreshWanted_ = true;
        return;
    }
    const QString shown = QDir::toNativeSeparators(folder);
    folderLabel->setText((recordings.isEmpty() ? QStringLiteral("No recor&dings in %1 yet.")
                                               : QStringLiteral("Recor&dings in %1:"))
                             .arg(QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&"))));
    folderLabel->setToolTip(shown);
    list->Show(recordings);
    // A rebuilt list has no marks, so the playing recording is marked again.
    list->MarkPlaying(playing_);
    UpdateButtons();
    emit listShown();
}

void RecordingsWindow::Play() {
    const QString path = list->ChosenPath();
    if (path.isEmpty())
        return;
    // playing_ is set before Play so that signals for this path already count.
    playing_ = path;
    player_.Play(path);
    Tell(QStringLiteral("Starting \"%1\"...").arg(FileName(path)));
    list->MarkPlaying(playing_);
    UpdateButtons();
}

void RecordingsWindow::StopPlaying() {
    if (playing_.isEmpty())
        return;
    // playing_ is cleared right after stopping, so a stopped signal for this path finds no match
    // and reports nothing.
    player_.Stop();
    playing_.clear();
    list->MarkPlaying(playing_);
    UpdateButtons();
}

void RecordingsWindow::PlayerStopped(const QString& address, const QString& text, bool failure) {
    // Ignores ends of recordings no longer playing here, so a Stop or a new Play is not reported
    // as a finish.
    if (address != playing_ || playing_.isEmpty())
        return;
    playing_.clear();
    Tell(text, failure);
    list->MarkPlaying(playing_);
    UpdateButtons();
}

// The name is typed in the list, with the part before the ending chosen.
void RecordingsWindow::StartRename() {
    // editing_ stays false when nothing was chosen or no editor opened, so refreshes are not held
    // back.
    editing_ = list->EditChosenName();
}

void RecordingsWindow::Renamed(QTreeWidgetItem* item, int column) {
    if (column != RecordingsList::kName)
        return;
    // NewName works out the file name from the current name and the typed text. A refusal, or an
    // unchanged name, renames nothing.
    const QString path = RecordingsList::PathOf(item);
    const QString current = FileName(path);
    const NewName name = NewName::For(current, item->text(RecordingsList::kName));
    QString failure = name.refusal;
    QString shown = current;
    if (failure.isEmpty() && name.fileName != current) {
        const QString target = JoinPath(QFileInfo(path).path(), name.fileName);
        if (const int error = RenameFile(path, target)) {
            failure = RenameFailure(name.fileName, error);
        } else {
            if (path == playing_)
                StopPlaying();
            shown = name.fileName;
            // The row points at the file under its new path until the refresh lists it again.
            RecordingsList::SetPath(item, target);
            Tell(QStringLiteral("Renamed \"%1\" to \"%2\".").arg(current, shown));
        }
    }
    // Blocked so that putting back the name (the old one on a refusal or failure) does not call
    // Renamed again.
    const QSignalBlocker quiet(list);
    item->setText(RecordingsList::kName, shown);
    if (!failure.isEmpty())
        Tell(failure, true);
    // The folder is read again so that the list matches it after the rename.
    Refresh();
}

void RecordingsWindow::Trash() {
    const QString path = list->ChosenPath();
    if (path.isEmpty())
        return;
    QFile file(path);
    // If the move fails, the row stays and the reason is shown.
    if (!file.moveToTrash()) {
        Tell(QStringLiteral("\"%1\" could not be moved to the trash: %2.")
                 .arg(FileName(path), file.errorString()),
             true);
        return;
    }
    if (path == playing_)
        StopPlaying();
    // The row goes at once, without waiting for the watcher's listing.
    list->RemoveChosen();
    Tell(QStringLiteral("\"%1\" was moved to the trash.").arg(FileName(path)));
    UpdateButtons();
}

void RecordingsWindow::ShowInFolder() {
    const QString path = list->ChosenPath();
    if (!path.isEmpty() && !desktop_.ShowFile(path))
        Tell(QStringLiteral("The file manager could not be opened to show \"%1\".")
                 .arg(FileName(path)),
             true);
}

void RecordingsWindow::Tell(const QString& text, bool failure) {
    // Starts from the window's palette each time, so a plain message after a failure loses the
    // failure colour.
    QPalette colours = palette();
    if (failure)
        colours.setColor(QPalette::WindowText, kFailureColour);
    status->setPalette(colours);
    status->setText(text);
}

void RecordingsWindow::UpdateButtons() {
    const bool chosen = list->Chosen() != nullptr;
    for (QPushButton* button : {playButton, renameButton, trashButton, showButton})
        button->setEnabled(chosen);
    // Stop is enabled only while something plays, even when no row is chosen.
    stopButton->setEnabled(!playing_.isEmpty());
}
