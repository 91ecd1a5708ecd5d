#pragma once

#include "core/recordings/recordingfile.h"

#include <QList>
#include <QWidget>

class Desktop;
class QFileSystemWatcher;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidgetItem;
class Recorder;
class RecordingsList;
class RecordingsLister;
class StreamPlayer;

// "Recordings": the recordings in the recording folder, newest first, with
// their date, length, format and size. One can be played (a double-click or
// Enter), renamed (F2; never over another file), moved to the desktop's trash
// (Delete) or shown in the file manager. The list follows the folder: a
// recording saved, another folder chosen, files changed by other programs.
// What fails is said on the window's status line.
class RecordingsWindow : public QWidget {
    Q_OBJECT

  public:
    // `player` is the window's own, so that a recording played does not stop
    // the station the main window plays.
    RecordingsWindow(StreamPlayer& player, Desktop& desktop, Recorder& recorder,
                     QWidget* parent = nullptr);
    ~RecordingsWindow() override;

    QLabel* folderLabel;
    RecordingsList* list;
    QPushButton* playButton;
    QPushButton* stopButton;
    QPushButton* renameButton;
    QPushButton* trashButton;
    QPushButton* showButton;
    QPushButton* closeButton;
    QLabel* status;

  signals:
    // The list shows the folder as it was just read.
    void listShown();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void Refresh();
    void ShowList(const QString& folder, const QList<RecordingFile>& recordings);

    void Play();
    void StopPlaying();
    // The player ended `address` by itself; `text` says how.
    void PlayerStopped(const QString& address, const QString& text, bool failure = false);
    void StartRename();
    void Renamed(QTreeWidgetItem* item, int column);
    void Trash();
    void ShowInFolder();

    void Tell(const QString& text, bool failure = false);
    void UpdateButtons();

    StreamPlayer& player_;
    Desktop& desktop_;
    Recorder& recorder_;
    RecordingsLister* lister_;
    QFileSystemWatcher* watcher_;
    QTimer* settle_;
    QString folder_;             // the folder listed
    QString playing_;            // the recording playing; empty when none
    bool editing_ = false;       // a name is being typed
    bool refreshWanted_ = false; // the folder changed while it was
};
