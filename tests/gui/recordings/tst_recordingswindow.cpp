/*
 * Drives the recordings window on test doubles (a fake player, a fake desktop and a recorder on
 * doubles) over a temporary folder of real sound files, and checks what it lists and what its
 * buttons, keys and menu do. Each test builds a Bench, writes files, opens the window, and waits
 * with WAIT_FOR_NAMES for the list, which fills on a worker thread and follows the folder on disk.
 * Bench points HOME and XDG_DATA_HOME into its own folder so that moving a file to the trash lands
 * in the test's folder and can be read back. The last test checks the main window's File menu
 * action that asks for this window.
 */
#include "core/recording/qualitypreset.h"
#include "core/recording/recorder.h"
#include "core/recordings/recordingfile.h"
#include "doubles/fakedesktop.h"
#include "doubles/fakestreamplayer.h"
#include "doubles/recorderondoubles.h"
#include "gui/mainwindow/mainwindowrun.h"
#include "gui/pictures/placement.h"
#include "gui/recordings/recordingslist.h"
#include "gui/recordings/recordingswindow.h"
#include "platform/testsignal.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sndfile.h>

namespace {

// As long as a busy machine may take to list a folder on a worker thread or
// to notice a change in it.
constexpr int kWaitMs = 60000;

// A fixed morning; the three recordings are written one and two hours after it, so their dates and
// their order in the list are known in advance.
const QDateTime kMorning(QDate(2024, 5, 1), QTime(9, 30));

// Reading a file that is not there yields the marker "(missing)" rather than an empty array, so a
// missing file never compares equal to an empty one.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The recordings window on test doubles, over a recorder whose folder holds
// real WAV files. The desktop's trash is in the test's own home.
struct Bench : RecorderOnDoubles {
    // Holds the recordings, rescue, other and home folders; being the first member, it is
    // destroyed last, after the window and the doubles.
    QTemporaryDir dir;
    FakeStreamPlayer player;
    FakeDesktop desktop;
    std::unique_ptr<RecordingsWindow> window;

    // Default member initializers run before the constructor body calls qputenv, so these hold the
    // caller's own values, which the destructor puts back.
    const QByteArray home = qgetenv("HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");

    // The lambda handed to the recorder yields the rescue folder; the "gone" case of
    // listFollowsTheFolder relies on it once the recordings folder has been removed.
    Bench() : RecorderOnDoubles([this] { return rescue(); }) {
        for (const char* folder : {"recordings", "rescue", "other", "home/data"})
            QDir(dir.path()).mkpath(folder);
        // QFile::moveToTrash uses the home trash for files on the home's
        // file system, and that trash is in XDG_DATA_HOME.
        qputenv("HOME", QFile::encodeName(dir.filePath("home")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("home/data")));
        // The recorder's folder and format are set before any test opens the window, so the window
        // starts out listing the recordings folder.
        recorder.SetFolder(folder());
        recorder.SetFormat(FormatFor(Quality::CD, true));
    }
    ~Bench() {
        // The window is destroyed first, while HOME and XDG_DATA_HOME still point into the test's
        // folder, and only then are both restored.
        window.reset();
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", dataHome);
    }
    QString folder() const { return dir.filePath("recordings"); }
    QString rescue() const { return dir.filePath("rescue"); }
    QString other() const { return dir.filePath("other"); }
    // Where the home trash puts a trashed file, under the XDG_DATA_HOME set in the constructor.
    QString trashed(const QString& name) const {
        return dir.filePath("home/data/Trash/files/" + name);
    }
    QString at(const QString& name) const { return QDir(folder()).filePath(name); }

    // A recording of `seconds` of CD stereo, last written `modified`.
    static bool Write(const QString& path, double seconds, const QDateTime& modified) {
        // A 440 Hz sine at half scale; a failed write returns false before the file time is
        // touched.
        if (!WriteSineFile(
                path, seconds, [](double) { return 440.0; }, 0.5))
            return false;
        // QFile::setFileTime needs the file open, hence the open for ReadWrite; both steps must
        // succeed.
        QFile file(path);
        return file.open(QIODevice::ReadWrite) &&
               file.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    // "take.wav" newest, then "other.wav", then "old.wav".
    void WriteThree() {
        // A failed QVERIFY here records the failure and returns only from this helper; the calling
        // test goes on running.
        QVERIFY(Write(at("old.wav"), 1, kMorning));
        QVERIFY(Write(at("other.wav"), 2, kMorning.addSecs(3600)));
        QVERIFY(Write(at("take.wav"), 3, kMorning.addSecs(7200)));
    }

    RecordingsWindow& Open() {
        // The window is kept in the Bench, so it lives for the whole test, and the destructor can
        // reset it before the environment is restored.
        window = std::make_unique<RecordingsWindow>(player, desktop, recorder);
        window->show();
        return *window;
    }
    RecordingsList& list() const { return *window->list; }
    QStringList Names() const {
        QStringList names;
        // Reads the names column from top to bottom, so the order WAIT_FOR_NAMES compares is the
        // order the list shows.
        for (int row = 0; row < list().topLevelItemCount(); ++row)
            names << list().topLevelItem(row)->text(RecordingsList::kName);
        return names;
    }
    QStringList Files() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }
    void Choose(int row) { list().setCurrentItem(list().topLevelItem(row)); }
    QString Status() const { return window->status->text(); }

    // A key pressed in the list, as a person presses it: in the active window.
    bool PressInList(Qt::Key key) {
        // A key pressed in a window that is not active may go nowhere, so this waits until the
        // window has focus and reports false instead of pressing blind.
        if (!QTest::qWaitForWindowActive(window.get(), kWaitMs))
            return false;
        list().setFocus();
        QTest::keyClick(&list(), key);
        return true;
    }

    // Types `typed` as the chosen recording's new name, started by the
    // Rename button or by F2, and returns the part of the name that was
    // offered selected.
    QString Rename(const QString& typed, bool byKey = false) {
        if (byKey) {
            // The parenthesised results cannot equal a real selection such as "take", so a caller
            // comparing with the expected text fails and shows the reason.
            if (!PressInList(Qt::Key_F2))
                return QStringLiteral("(window not active)");
        } else {
            window->renameButton->click();
        }
        QLineEdit* editor = nullptr;
        // More than one line editor may be a child of the viewport; only a visible one is the open
        // editor, and the last visible one found wins.
        for (QLineEdit* open : list().viewport()->findChildren<QLineEdit*>()) {
            if (!open->isHidden())
                editor = open;
        }
        if (!editor)
            return QStringLiteral("(no editor)");
        // Read before selectAll, so it shows what the window itself offered selected, not what
        // this helper selected.
        const QString selected = editor->selectedText();
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The list takes the name on its next turn.
        const QPointer<QLineEdit> typing(editor);
        if (!QTest::qWaitFor([&] { return !typing || typing->isHidden(); }, kWaitMs))
            return QStringLiteral("(editor still open)");
        return selected;
    }
};

// The brace list is wrapped in parentheses so that its commas are not taken as the macro's own
// argument separators.
#define WAIT_FOR_NAMES(bench, ...)                                                                 \
    QTRY_COMPARE_WITH_TIMEOUT((bench).Names(), (QStringList{__VA_ARGS__}), kWaitMs)

} // namespace

class TestRecordingsWindow : public QObject {
    Q_OBJECT

  private slots:
    void listsRecordingsNewestFirstWithTheirDetails() {
        Bench bench;
        bench.WriteThree();
        // Four rows only: the uppercase ".WAV" still counts as a recording, a file outside the
        // folder and a text file do not, and "long.WAV", dated a day earlier, comes last.
        QVERIFY(Bench::Write(bench.at("long.WAV"), 61.5, kMorning.addDays(-1)));
        QVERIFY(Bench::Write(bench.dir.filePath("elsewhere.wav"), 1, kMorning.addDays(1)));
        QFile notes(bench.at("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        RecordingsWindow& window = bench.Open();
        WAIT_FOR_NAMES(bench, "take.wav", "other.wav", "old.wav", "long.WAV");

        QTreeWidgetItem* take = bench.list().topLevelItem(0);
        // Two hours after the fixed morning, shown to the minute.
        QCOMPARE(take->text(RecordingsList::kDate), "2024-05-01 11:30");
        QCOMPARE(take->text(RecordingsList::kLength), "0:03");
        QCOMPARE(take->text(RecordingsList::kFormat), "WAV, 44.1 kHz, 16-bit stereo");
        // Three seconds of CD stereo is 3 × 44100 frames × 2 channels × 2 bytes = 529,200 bytes,
        // shown as 529.2 kB, so a kilobyte here is 1000 bytes.
        QCOMPARE(take->text(RecordingsList::kSize), "529.2 kB");
        // 61.5 seconds shows as 1:02, so the length is not cut down to whole seconds.
        QCOMPARE(bench.list().topLevelItem(3)->text(RecordingsList::kLength), "1:02");
        QVERIFY(window.folderLabel->text().contains(bench.folder()));
        // The newest is chosen, ready to play.
        QCOMPARE(bench.list().ChosenPath(), bench.at("take.wav"));
        QVERIFY(window.playButton->isEnabled());
        QVERIFY(!window.stopButton->isEnabled());
    }

    // Every format's length and sound are read, not only a WAV file's.
    void listsAFlacRecordingWithItsDetails() {
        Bench bench;
        QVERIFY(
            WriteToneFile(bench.at("song.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, 2));
        bench.Open();
        WAIT_FOR_NAMES(bench, "song.flac");
        QCOMPARE(bench.list().topLevelItem(0)->text(RecordingsList::kLength), "0:02");
        QCOMPARE(bench.list().topLevelItem(0)->text(RecordingsList::kFormat),
                 "FLAC, 48 kHz, 16-bit mono");
    }

    void saysSoWhenThereAreNoRecordings() {
        Bench bench;
        RecordingsWindow& window = bench.Open();
        // The "&d" gives the label a mnemonic; everyControlHasAnAccessibleName checks that its
        // buddy is the list.
        QTRY_COMPARE_WITH_TIMEOUT(window.folderLabel->text(),
                                  "No recor&dings in " + bench.folder() + " yet.", kWaitMs);
        // With nothing listed, nothing can be chosen, so every action button stays disabled.
        for (QPushButton* button : {window.playButton, window.stopButton, window.renameButton,
                                    window.trashButton, window.showButton})
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    }

    void playsTheChosenRecording_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Play button") << "button";
        QTest::newRow("double-click") << "double-click";
        QTest::newRow("Enter") << "Enter";
    }
    void playsTheChosenRecording() {
        QFETCH(QString, how);
        Bench bench;
        bench.WriteThree();
        RecordingsWindow& window = bench.Open();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WAIT_FOR_NAMES(bench, "take.wav", "other.wav", "old.wav");
        bench.Choose(1);
        if (how == "button") {
            window.playButton->click();
        } else if (how == "double-click") {
            const QRect row = bench.list().visualItemRect(bench.list().topLevelItem(1));
            // A person's double-click: a click, then the second press.
            QTest::mouseClick(bench.list().viewport(), Qt::LeftButton, {}, row.center());
            QTest::mouseDClick(bench.list().viewport(), Qt::LeftButton, {}, row.center());
        } else {
            QVERIFY(bench.PressInList(Qt::Key_Return));
        }
        // The player was asked for exactly one file, the chosen row and not the newest, which the
        // window had chosen first.
        QCOMPARE(bench.player.addresses, QStringList{bench.at("other.wav")});
        QVERIFY(window.stopButton->isEnabled());
        // A playing icon marks the row being played, and only that row.
        QVERIFY(!bench.list().topLevelItem(1)->icon(RecordingsList::kName).isNull());
        QVERIFY(bench.list().topLevelItem(0)->icon(RecordingsList::kName).isNull());

        window.stopButton->click();
        QCOMPARE(bench.player.stops, 1);
        QVERIFY(!window.stopButton->isEnabled());
        QVERIFY(bench.list().topLevelItem(1)->icon(RecordingsList::kName).isNull());
    }

    void showsWhatThePlayerSays_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("address"); // the file the player speaks of
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("stillPlaying");
        QTest::newRow("playing") << "playing"
                                 << "take.wav"
                                 << "Playing \"take.wav\"." << true;
        QTest::newRow("at its end") << "stopped"
                                    << "take.wav"
                                    << "\"take.wav\" has played to its end." << false;
        QTest::newRow("failed") << "failed"
                                << "take.wav"
                                << "\"take.wav\" could not be played: no decoder for it." << false;
        // A failure about a file other than the one just started is ignored: the status still
        // shows the start and the Stop button stays enabled.
        QTest::newRow("about a file played before") << "failed"
                                                    << "old.wav"
                                                    << "Starting \"take.wav\"..." << true;
    }
    void showsWhatThePlayerSays() {
        QFETCH(QString, event);
        QFETCH(QString, address);
        QFETCH(bool, stillPlaying);
        Bench bench;
        bench.WriteThree();
        RecordingsWindow& window = bench.Open();
        WAIT_FOR_NAMES(bench, "take.wav", "other.wav", "old.wav");
        window.playButton->click();
        const QString path = bench.at(address);
        if (event == "playing")
            emit bench.player.playing(path);
        else if (event == "stopped")
            emit bench.player.stopped(path);
        else
            emit bench.player.failed(path, "no decoder for it");
        QTEST(bench.Status(), "status");
        QCOMPARE(window.stopButton->isEnabled(), stillPlaying);
    }

    void playingStopsWhenItsRecordingGoesOrTheWindowCloses_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("stops");
        QTest::newRow("renamed") << "rename playing" << 1;
        QTest::newRow("trashed") << "trash playing" << 1;
        QTest::newRow("window closed") << "close" << 1;
        QTest::newRow("another one trashed") << "trash other" << 0;
        // Typing "other" collides with "other.wav", so the rename is refused, the playing file
        // stays where it is and playing goes on.
        QTest::newRow("rename refused") << "rename refused" << 0;
    }
    void playingStopsWhenItsRecordingGoesOrTheWindowCloses() {
        QFETCH(QString, action);
        Bench bench;
        bench.WriteThree();
        RecordingsWindow& window = bench.Open();
        WAIT_FOR_NAMES(bench, "take.wav", "other.wav", "old.wav");
        window.playButton->click();
        if (action == "rename playing") {
            bench.Rename("renamed");
        } else if (action == "rename refused") {
            bench.Rename("other");
        } else if (action == "trash playing") {
            window.trashButton->click();
        } else if (action == "trash other") {
            bench.Choose(2);
            window.trashButton->click();
        } else {
            window.close();
        }
        QTEST(bench.player.stops, "stops");
        // The Stop button is enabled exactly when the player was never told to stop.
        QCOMPARE(window.stopButton->isEnabled(), bench.player.stops == 0);
    }

    void renameKeepsTheEndingAndNeverOverwrites_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("status");
        const QStringList untouched{"old.wav", "other.wav", "take.wav"};
        QTest::newRow("ending left off")
            << "Concert" << false << QStringList{"Concert.wav", "old.wav", "other.wav"}
            << "Renamed \"take.wav\" to \"Concert.wav\".";
        QTest::newRow("ending typed, by F2")
            << "Concert.wav" << true << QStringList{"Concert.wav", "old.wav", "other.wav"}
            << "Renamed \"take.wav\" to \"Concert.wav\".";
        // With or without the ending typed, a clash leaves all three files as they were.
        QTest::newRow("name of another recording")
            << "other" << false << untouched
            << "There is already a file named \"other.wav\": choose another name.";
        QTest::newRow("name of another recording, with its ending")
            << "other.wav" << true << untouched
            << "There is already a file named \"other.wav\": choose another name.";
        QTest::newRow("into a folder")
            << "../take" << false << untouched << "A name cannot contain \"/\".";
        // Typing the same name changes nothing and leaves the status empty.
        QTest::newRow("unchanged") << "take" << false << untouched << "";
    }
    void renameKeepsTheEndingAndNeverOverwrites() {
        QFETCH(QString, typed);
        QFETCH(bool, byKey);
        QFETCH(QStringList, files);
        Bench bench;
        bench.WriteThree();
        // The contents are kept so the test can show that no file was overwritten, whichever name
        // was typed.
        const QByteArray other = Read(bench.at("other.wav"));
        const QByteArray take = Read(bench.at("take.wav"));
        bench.Open();
        WAIT_FOR_NAMES(bench, "take.wav", "other.wav", "old.wav");
        // The name is offered for typing with its ending left out.
        QCOMPARE(bench.Rename(typed, byKey), "take");
        QTEST(bench.Status(), "status");
        QCOMPARE(bench.Files(), files);
        QCOMPARE(Read(bench.at("other.wav")), other);
        // Only the "Concert" rows rename the file; in every other row "take.wav" keeps its name.
        const QString newName = files.first() == "Concert.wav" ? "Concert.wav" : "take.wav";
        QCOMPARE(Read(bench.at(newName)), take);
        WAIT_FOR_NAMES(bench, newName, "other.wav", "old.wav");
        // The renamed recording is still the chosen one after the list has been refreshed.
        QCOMPARE(bench.list().ChosenPath(), bench.at(newName));
    }

    void trashMovesTheRecordingToTheTrash_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Move to Trash button") << false;
        QTest::newRow("Delete key") << true;
    }
    void trashMovesTheRecordingToTheTrash() {
        QFETCH(bool, byKey);
        Bench bench;
        bench.WriteThree();
        const QByteArray other = Read(bench.at("other.wav"));
        RecordingsWindow& window = bench.Open();
        WAIT_FOR_NAMES(bench, "take.wav", "other.wav", "old.wav");
        bench.Choose(1);
        if (byKey) {
            QVERIFY(bench.PressInList(Qt::Key_Delete));
        } else {
            window.trashButton->click();
        }
        // The file left the folder, its contents are in the home trash, and the list drops it at
        // once.
        QCOMPARE(bench.Files(), (QStringList{"old.wav", "take.wav"}));
        QCOMPARE(Read(bench.trashed("other.wav")), other);
        QCOMPARE(bench.Names(), (QStringList{"take.wav", "old.wav"}));
        QCOMPARE(bench.Status(), "\"other.wav\" was moved to the trash.");
        // The one after it is chosen next.
        QCOMPARE(bench.list().ChosenPath(), bench.at("old.wav"));
    }

    void showInFolderAsksTheDesktopForTheFile_data() {
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("status");
        QTest::newRow("shown") << true << "";
        QTest::newRow("no file manager")
            << false << "The file manager could not be opened to show \"other.wav\".";
    }
    void showInFolderAsksTheDesktopForTheFile() {
        QFETCH(bool, succeeds);
        Bench bench;
        bench.WriteThree();
        // The fake desktop's answer decides whether the window shows an error in its status.
        bench.desktop.succeeds = succeeds;
        RecordingsWindow& window = bench.Open();
        WAIT_FOR_NAMES(bench, "take.wav", "other.wav", "old.wav");
        bench.Choose(1);
        window.showButton->click();
        // The desktop double records each call, so this shows exactly one ShowFile request, for
        // the chosen file's full path.
        QCOMPARE(bench.desktop.calls, QStringList{"ShowFile " + bench.at("other.wav")});
        QTEST(bench.Status(), "status");
    }

    void listFollowsTheFolder_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("names");
        // The name the recorder's doubles give a saved recording, with its ending; being newest,
        // it comes first.
        const QString saved = kBase + QStringLiteral(".wav");
        QTest::newRow("a recording saved")
            << "save" << QStringList{saved, "take.wav", "other.wav", "old.wav"};
        QTest::newRow("another folder chosen") << "folder" << QStringList{"elsewhere.wav"};
        QTest::newRow("the folder gone: the rescue folder") << "gone" << QStringList{"rescued.wav"};
        QTest::newRow("written by another program")
            << "write" << QStringList{"new.wav", "take.wav", "other.wav", "old.wav"};
        QTest::newRow("deleted by another program")
            << "delete" << QStringList{"other.wav", "old.wav"};
    }
    void listFollowsTheFolder() {
        QFETCH(QString, change);
        QFETCH(QStringList, names);
        Bench bench;
        bench.WriteThree();
        QVERIFY(Bench::Write(QDir(bench.other()).filePath("elsewhere.wav"), 1, kMorning));
        QVERIFY(Bench::Write(QDir(bench.rescue()).filePath("rescued.wav"), 1, kMorning));
        RecordingsWindow& window = bench.Open();
        WAIT_FOR_NAMES(bench, "take.wav", "other.wav", "old.wav");
        if (change == "save") {
            QVERIFY(bench.recorder.Record());
            // The doubles' clock is moved on before the recording stops.
            bench.clock.now.setTime(QTime(21, 47));
            bench.recorder.Stop();
        } else if (change == "folder") {
            bench.recorder.SetFolder(bench.other());
        } else if (change == "gone") {
            // With its folder removed, the window lists the rescue folder supplied by Bench's
            // lambda.
            QVERIFY(QDir(bench.folder()).removeRecursively());
        } else if (change == "write") {
            QVERIFY(Bench::Write(bench.at("new.wav"), 1, QDateTime::currentDateTime()));
        } else {
            // "take.wav" is removed behind the window's back; the list must notice the change on
            // disk without being told.
            QVERIFY(QFile::remove(bench.at("take.wav")));
        }
        // Each change is noticed asynchronously, hence a wait rather than a single check.
        QTRY_COMPARE_WITH_TIMEOUT(bench.Names(), names, kWaitMs);
        if (change == "folder")
            QVERIFY(window.folderLabel->text().contains(bench.other()));
    }

    void everyControlHasAnAccessibleName() {
        Bench bench;
        RecordingsWindow& window = bench.Open();
        // The folder label is not in the list: it names the list through its buddy instead.
        const QList<QWidget*> controls{window.list,         window.playButton,  window.stopButton,
                                       window.renameButton, window.trashButton, window.showButton,
                                       window.closeButton,  window.status};
        for (QWidget* control : controls)
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        QCOMPARE(window.folderLabel->buddy(), window.list);
    }

    void opensCentredOverItsOwnerOnTheScreen_data() {
        QTest::addColumn<bool>("atTheEdge");
        QTest::newRow("owner in the middle") << false;
        QTest::newRow("owner at the screen's corner") << true;
    }
    void opensCentredOverItsOwnerOnTheScreen() {
        QFETCH(bool, atTheEdge);
        Bench bench;
        QWidget owner;
        const QRect screen = owner.screen()->availableGeometry();
        // The owner is half the screen in each direction, centred on it or pushed into its
        // bottom-right corner.
        QRect place(0, 0, screen.width() / 2, screen.height() / 2);
        if (atTheEdge)
            place.moveBottomRight(screen.bottomRight());
        else
            place.moveCenter(screen.center());
        owner.setGeometry(place);
        owner.show();
        bench.window =
            std::make_unique<RecordingsWindow>(bench.player, bench.desktop, bench.recorder);
        // The window is created without being shown, so ShowCentredOver places it on first show; a
        // window already shown would stay where it is.
        ShowCentredOver(*bench.window, &owner);
        QVERIFY(bench.window->isVisible());
        const QRect box = bench.window->frameGeometry();
        QVERIFY2(screen.contains(box), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                      .arg(box.x())
                                                      .arg(box.y())
                                                      .arg(box.width())
                                                      .arg(box.height())));
        // At the corner, centring over the owner would push the window off the screen, so only the
        // fit on the screen is checked there.
        if (!atTheEdge) {
            const QPoint off = box.center() - owner.frameGeometry().center();
            // Within the rounding of odd sizes.
            QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2,
                     qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
        }
    }

    void mainWindowFileMenuAsksForTheRecordings() {
        Run run;
        MainWindow& form = run.Load();
        QSignalSpy asked(&form, &MainWindow::recordingsRequested);
        auto* action = Find<QAction>(form, "recordingsAction");
        // Ctrl+L, placed in the File menu before Exit.
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        const QList<QAction*> file = Find<QMenu>(form, "fileMenu")->actions();
        QVERIFY(file.indexOf(action) >= 0);
        QVERIFY(file.indexOf(action) < file.indexOf(Find<QAction>(form, "exitAction")));
        // Triggering the action only emits recordingsRequested, counted by the spy; which window
        // opens is not checked here.
        action->trigger();
        QCOMPARE(asked.count(), 1);
    }
};

QTEST_MAIN(TestRecordingsWindow)
#include "tst_recordingswindow.moc"
