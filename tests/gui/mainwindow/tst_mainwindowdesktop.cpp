// The main window's desktop shortcuts on doubles: the recording mixer,
// Scheduled Tasks, the recordings folder, the update page, help and About.
#include "core/desktop/makersettings.h"
#include "gui/encoderwindow/encoderwindow.h"
#include "gui/help/aboutbox.h"
#include "gui/help/helppane.h"
#include "gui/help/helpwindow.h"
#include "gui/mainwindow/mainwindowrun.h"

#include <QPointer>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextBrowser>

namespace {

// The exact wording each failed mixer attempt must show. The test compares the whole text, so any
// change to the window's message has to be repeated here.
const QString kNoRecordingMixer =
    "The recording mixer could not be opened, but you can still choose the recording input and "
    "its level in pavucontrol (PulseAudio Volume Control), once installed, or in your desktop's "
    "sound settings. See Help menu Question 1 and 1b for details.";

} // namespace

// Each slot builds its own Run, loads the window through it and drives it only by object names. It
// then reads what the desktop, dialog and runner doubles recorded, so no real mixer, folder,
// browser or encoder is touched.
class TestMainWindowDesktop : public QObject {
    Q_OBJECT

  private slots:
    // Two rows: in one the desktop double reports success, in the other failure.
    void theButtonAndTheMenuItemOpenTheRecordingMixer_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("a mixer opens") << true;
        QTest::newRow("no mixer") << false;
    }

    // When no mixer opens, each try says where the input is set instead.
    void theButtonAndTheMenuItemOpenTheRecordingMixer() {
        QFETCH(bool, opens);
        Run run;
        // The double answers every call with this value, and both the button and the menu item
        // below go through it.
        run.desktop.succeeds = opens;
        MainWindow& form = run.Load();
        Find<QPushButton>(form, "recordingControlButton")->click();
        Find<QAction>(form, "recordingControlAction")->trigger();
        // Both entry points reach the same desktop call, once each and in click order, whether or
        // not it succeeds.
        QCOMPARE(run.desktop.calls, QStringList({"OpenRecordingMixer", "OpenRecordingMixer"}));
        // With opens false, each attempt shows its own message, so the count is 2, not one shared
        // message.
        QCOMPARE(run.dialogs.messages.size(), opens ? 0 : 2);
        for (const auto& message : run.dialogs.messages) {
            QCOMPARE(message.text, kNoRecordingMixer);
            QCOMPARE(message.icon, Dialogs::Icon::None);
            QCOMPARE(message.title, QString("Tandix Audio Recorder"));
        }
    }

    // Scheduled tasks are only signalled. The window emits scheduledTasksRequested, and the test
    // also checks that no desktop call or message follows.
    void theButtonAndBothMenuItemsAskForScheduledTasks() {
        Run run;
        MainWindow& form = run.Load();
        QSignalSpy requests(&form, &MainWindow::scheduledTasksRequested);
        for (const char* item : {"toolsMenuTasksAction", "scheduleMenuTasksAction"})
            QCOMPARE(Find<QAction>(form, item)->text(), QString("&Scheduled Recordings..."));
        Find<QPushButton>(form, "scheduledTasksButton")->click();
        // Counting after each step proves each entry point emits exactly once: 1 after the button,
        // 2 and 3 after the two menu items.
        QCOMPARE(requests.size(), 1);
        Find<QAction>(form, "scheduleMenuTasksAction")->trigger();
        QCOMPARE(requests.size(), 2);
        Find<QAction>(form, "toolsMenuTasksAction")->trigger();
        QCOMPARE(requests.size(), 3);
        QVERIFY(run.desktop.calls.isEmpty());
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    // The folder alone before the first recording; then the folder with
    // the last recording selected, as long as it is in the folder shown.
    void theFolderButtonShowsTheFolderAndTheLastRecording() {
        Run run;
        // The space in the name checks that the path reaches the desktop double unchanged.
        const QString folder = run.dir.filePath("My Recordings");
        QDir().mkpath(folder);
        // Written before Load, so the window starts with this folder as its recording folder.
        run.WriteFolder(folder);
        MainWindow& form = run.Load();
        Find<QPushButton>(form, "openFolderButton")->click();
        // Nothing has been recorded yet, so only the folder is shown.
        QCOMPARE(run.desktop.calls, QStringList{"ShowFolder " + folder});

        run.RecordAndStopAt(QTime(21, 47));
        QVERIFY(QFile::exists(folder + "/" + kBase + ".wav"));
        // Cleared so the next comparison sees only the second click.
        run.desktop.calls.clear();
        Find<QPushButton>(form, "openFolderButton")->click();
        QCOMPARE(run.desktop.calls, QStringList{"ShowFile " + folder + "/" + kBase + ".wav"});

        const QString other = run.dir.filePath("Other Folder");
        QDir().mkpath(other);
        // The queued answer is what the folder chooser returns when chooseFolderButton is clicked.
        run.desktop.answers << other;
        Find<QPushButton>(form, "chooseFolderButton")->click();
        run.desktop.calls.clear();
        Find<QPushButton>(form, "openFolderButton")->click();
        // The last recording lives in the old folder, so the new folder is shown alone rather than
        // the file.
        QCOMPARE(run.desktop.calls, QStringList{"ShowFolder " + other});
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    void aFolderThatDoesNotOpenIsNamed() {
        Run run;
        const QString folder = run.dir.filePath("Gone");
        run.WriteFolder(folder);
        // The folder is never created and the double fails, so the click ends in a message quoting
        // the path.
        run.desktop.succeeds = false;
        MainWindow& form = run.Load();
        Find<QPushButton>(form, "openFolderButton")->click();
        QCOMPARE(run.desktop.calls, QStringList{"ShowFolder " + folder});
        QCOMPARE(run.dialogs.messages.size(), 1);
        QCOMPARE(run.dialogs.messages[0].text, "\"" + folder + "\" could not be opened.");
    }

    void theSmallPictureOpensTheUpdatePage_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("opens") << true;
        QTest::newRow("no browser") << false;
    }

    // Clicking the picture label opens the download page built from MakerSettings::kWebSite.
    // Without a browser, one message names that same page.
    void theSmallPictureOpensTheUpdatePage() {
        QFETCH(bool, opens);
        Run run;
        run.desktop.succeeds = opens;
        MainWindow& form = run.Load();
        QTest::mouseClick(Find<QLabel>(form, "updatePicture"), Qt::LeftButton);
        const QString page = MakerSettings::kWebSite + "/downloadtherecordersoftware4B.html";
        QCOMPARE(run.desktop.calls, QStringList{"OpenWebPage " + page});
        QCOMPARE(run.dialogs.messages.size(), opens ? 0 : 1);
        if (!opens)
            QCOMPARE(run.dialogs.messages[0].text,
                     "The web page " + page + " could not be opened.");
    }

    // Help opens in one HelpWindow whose QMdiArea holds one subwindow per pane; triggering an
    // action again reuses its pane.
    void helpPagesOpenInOneFrame() {
        Run run;
        run.InstallEncoder();
        MainWindow& form = run.Load();
        Find<QAction>(form, "programHelpAction")->trigger();
        HelpWindow* help = form.helpWindow();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->windowTitle(), QString("Tandix Audio Recorder - Help"));
        HelpPane* program = help->Pane("programHelp");
        QVERIFY(program);
        // startingAddress holds the plain file path, while the browser's source holds the same
        // file as a local URL.
        QCOMPARE(program->startingAddress, run.program() + "/faq.htm");
        QCOMPARE(program->browser->source(), QUrl::fromLocalFile(run.program() + "/faq.htm"));

        // After navigating away, triggering again must neither reload the pane nor add a
        // subwindow, so the source stays elsewhere.htm.
        program->browser->setSource(QUrl::fromLocalFile(run.program() + "/elsewhere.htm"));
        Find<QAction>(form, "programHelpAction")->trigger(); // loaded already: nothing changes
        QCOMPARE(help->area->subWindowList().size(), 1);
        QCOMPARE(program->browser->source(), QUrl::fromLocalFile(run.program() + "/elsewhere.htm"));

        Find<QAction>(form, "encoderHelpAction")->trigger();
        // A different pane adds a second subwindow to the same area.
        QCOMPARE(help->area->subWindowList().size(), 2);
        HelpPane* encoder = help->Pane("encoderHelp");
        QVERIFY(encoder);
        QCOMPARE(help->area->activeSubWindow()->widget(), encoder); // in front
        QCOMPARE(encoder->startingAddress, run.program() + "/bladeenc.html");
        // Each pane fills the frame when it is in front.
        QVERIFY(help->area->activeSubWindow()->isMaximized());
        // The first subwindow is also maximized once it is made active, so panes never show side
        // by side.
        help->area->setActiveSubWindow(help->area->subWindowList().first());
        QVERIFY(help->area->activeSubWindow()->isMaximized());

        // The browsers follow the frame's size; the encoder help's sits 3, 1 in.
        help->showNormal();
        // The frame was made normal just before, so this resize reaches the panes; processEvents
        // lets the layouts apply it before sizes are read.
        help->resize(700, 500);
        QApplication::processEvents();
        for (HelpPane* child : {program, encoder})
            QCOMPARE(child->browser->size(), child->size());
        // Both browsers match their pane's size, but the encoder's is offset by 3, 1 while the
        // program help's sits at the origin.
        QCOMPARE(encoder->browser->pos(), QPoint(3, 1));
        QCOMPARE(program->browser->pos(), QPoint(0, 0));

        // A closed pane loads again into the open frame.
        help->area->subWindowList().first()->close();
        // Processing events lets the closed subwindow leave the list before the action runs again.
        QApplication::processEvents();
        Find<QAction>(form, "programHelpAction")->trigger();
        // The closed program pane returns as a new subwindow beside the encoder pane, so the count
        // is two again, inside the same HelpWindow.
        QCOMPARE(help->area->subWindowList().size(), 2);
        QCOMPARE(form.helpWindow(), help);
    }

    // Installed under a prefix: settings in the user's configuration folder,
    // help pages from share/, the encoder from the configuration folder
    // first and then from libexec/.
    void anInstalledProgramUsesItsInstallationsFolders() {
        // The folders are switched to an installed layout before anything loads.
        Run run;
        const QString prefix = run.dir.filePath("usr");
        const QString config = run.dir.filePath("config");
        QVERIFY(QDir().mkpath(prefix + "/bin"));
        QVERIFY(QDir().mkpath(prefix + "/share/tandix-audio-recorder"));
        QVERIFY(QDir().mkpath(prefix + "/libexec/tandix-audio-recorder"));
        // Given the bin folder and a configuration base, with share and libexec present under the
        // prefix, Find reports an installed layout.
        run.folders = ProgramFolders::Find(prefix + "/bin", config);
        QVERIFY(run.folders.installed);
        QVERIFY(QDir().mkpath(run.folders.settings));
        QVERIFY(QFile::copy(TANDIX_SOURCE_DIR "/resources/faq.htm",
                            prefix + "/share/tandix-audio-recorder/faq.htm"));
        // The folder file placed in the program folder is ignored. The one written next in the
        // configuration folder gives the folder edit its text.
        run.WriteFolder(run.rescue()); // lands in the program folder: not read
        // The file holds the path in double quotes followed by CRLF, in local 8-bit encoding.
        run.WriteFile(config + "/tandix-audio-recorder/tndixrec2.tdx",
                      "\"" + run.recordings().toLocal8Bit() + "\"\r\n");

        MainWindow& form = run.Load();
        QCOMPARE(Find<QLineEdit>(form, "folderEdit")->text(), run.recordings());
        Find<QAction>(form, "encoderWindowAction")
            ->trigger(); // no encoder anywhere: the notice says where it goes
        QCOMPARE(run.dialogs.messages.size(), 1);
        QVERIFY(run.dialogs.messages[0].text.endsWith(
            "Put the encoder, named bladeenc, in the folder \"" + config +
            "/tandix-audio-recorder\".\r\n"));
        // A settings change is saved under the configuration folder, and nothing appears at the
        // program folder's settings path.
        Find<QRadioButton>(form, "radioOption")->click();
        QVERIFY(QFile::exists(config + "/tandix-audio-recorder/tndixrec.tdx"));
        QVERIFY(!QFile::exists(run.settingsPath()));

        // The page copied from the source tree into share/ is the one the help window shows.
        Find<QAction>(form, "programHelpAction")->trigger();
        QVERIFY(form.helpWindow()
                    ->Pane("programHelp")
                    ->browser->toPlainText()
                    .contains("How do I install the MP3 encoder?"));

        const QString installed = prefix + "/libexec/tandix-audio-recorder/bladeenc";
        const QString own = config + "/tandix-audio-recorder/bladeenc";
        // The libexec copy is written first, then the configuration folder's own copy. Once both
        // exist, the second pass shows that the configuration folder's copy is used.
        for (const QString& encoder : {installed, own}) {
            // Each pass adds one candidate; the runner double records which path the encode button
            // ran.
            run.WriteFile(encoder, "#!/bin/sh\n");
            Find<QAction>(form, "encoderWindowAction")->trigger();
            QVERIFY(form.encoderWindow() && form.encoderWindow()->isVisible());
            form.encoderWindow()->encodeButton->click();
            QCOMPARE(run.programRunner.calls.last().program, encoder);
        }
    }

    // The encoder window's Help button reaches the same help window as the menu and opens its
    // encoderHelp pane.
    void theEncoderWindowsHelpButtonOpensTheEncoderHelp() {
        Run run;
        run.InstallEncoder();
        MainWindow& form = run.Load();
        Find<QAction>(form, "encoderWindowAction")->trigger();
        form.encoderWindow()->helpButton->click();
        QVERIFY(form.helpWindow() && form.helpWindow()->Pane("encoderHelp"));
    }

    // A second trigger reuses the open box. Counting visible top-level widgets named aboutBox
    // confirms that only one is shown.
    void oneAboutBox() {
        Run run;
        MainWindow& form = run.Load();
        Find<QAction>(form, "aboutAction")->trigger();
        AboutBox* about = form.aboutBox();
        QVERIFY(about && about->isVisible());
        Find<QAction>(form, "aboutAction")->trigger();
        QCOMPARE(form.aboutBox(), about);
        int boxes = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            boxes += window->objectName() == "aboutBox" && window->isVisible();
        QCOMPARE(boxes, 1);
        QCOMPARE(about->windowTitle(), QString("About Tandix Audio Recorder"));
        QCOMPARE(about->titleLabel->text(), QString("Tandix Audio Recorder - Version 6.0"));
        QCOMPARE(about->firstSiteLink->toolTip(), QString("Click to visit website"));

        QTest::mouseClick(about->secondSiteLink, Qt::LeftButton);
        // Only the second site link is clicked, and its address comes from
        // MakerSettings::kSites[1].
        QCOMPARE(run.desktop.calls, QStringList{"OpenWebPage " + MakerSettings::kSites[1].address});
        QTest::mouseClick(about->supportLabel, Qt::LeftButton); // the support address is plain text
        // Still one call, so clicking the support label opened nothing.
        QCOMPARE(run.desktop.calls.size(), 1);
    }

    // The About box closes with its Close button and with Escape.
    void theAboutBoxClosesByButtonAndEscape() {
        Run run;
        MainWindow& form = run.Load();
        Find<QAction>(form, "aboutAction")->trigger();
        // The QPointer becomes null once the box is deleted, which QTRY_VERIFY polls for.
        QPointer<AboutBox> about = form.aboutBox();
        about->closeButton->click();
        QTRY_VERIFY(!about); // deleted on close
        Find<QAction>(form, "aboutAction")->trigger();
        about = form.aboutBox();
        // Made the active window so the Escape key event goes to the box.
        QApplication::setActiveWindow(about);
        QTest::keyClick(about, Qt::Key_Escape);
        QTRY_VERIFY(!about);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot, with
// each _data slot supplying rows to its test.
QTEST_MAIN(TestMainWindowDesktop)
#include "tst_mainwindowdesktop.moc"
