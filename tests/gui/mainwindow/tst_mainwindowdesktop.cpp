// The main window's desktop shortcuts on doubles: the Recording Control,
// Scheduled Tasks, the recordings folder, the update page, help and About.
#include "core/desktop/desktoplinks.h"
#include "gui/encoderwindow/encoderwindow.h"
#include "gui/help/aboutbox.h"
#include "gui/help/helppane.h"
#include "gui/help/helpwindow.h"
#include "gui/mainwindow/mainwindowrun.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTextBrowser>

namespace {

const QString kNoRecordingControl = "The operating system does not support this command, but you "
                                    "can still access the Recording Control via the "
                                    "Volume control in the System Tray or Control Panel. See Help "
                                    "menu Question 1 and 1b for details.";

QStringList Texts(const FakeProgramStarter& starter) {
    QStringList texts;
    for (const CommandLine& command : starter.started)
        texts << command.text;
    return texts;
}

} // namespace

class TestMainWindowDesktop : public QObject {
    Q_OBJECT

  private slots:
    void recordingControlCommandLines_data() {
        QTest::addColumn<uint>("platform");
        QTest::addColumn<uint>("major");
        QTest::addColumn<uint>("minor");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QString>("command");
        QTest::newRow("XP") << 2u << 5u << 1u << QByteArray("C:\\WINDOWS")
                            << "C:\\WINDOWS/SYSTEM32/SNDVOL32.EXE -R";
        QTest::newRow("98") << 1u << 4u << 10u << QByteArray("C:\\WINDOWS")
                            << "C:\\WINDOWS/SNDVOL32.EXE -R";
        QTest::newRow("Linux") << 0u << 0u << 0u << QByteArray() << "/SNDVOL32.EXE -R";
    }

    void recordingControlCommandLines() {
        QFETCH(uint, platform);
        QFETCH(uint, major);
        QFETCH(uint, minor);
        QFETCH(QByteArray, folder);
        QFETCH(QString, command);
        Run run;
        run.systemInfo.version = {platform, major, minor, 0};
        run.systemInfo.windowsFolder = folder;
        MainWindow& form = run.Load();
        QCOMPARE(form.GetWinPath(), QString(folder)); // the folder alone, not the buffer's NULs
        Find<QPushButton>(form, "recordingControlButton")->click();
        Find<QAction>(form, "recordingControlAction")->trigger();
        QCOMPARE(Texts(run.programStarter), QStringList({command, command}));
        QCOMPARE(run.programStarter.styles[0], ProgramStarter::Style::Normal);
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    void noRecordingControlGivesTheMessage() {
        Run run;
        run.programStarter.succeeds = false;
        MainWindow& form = run.Load();
        Find<QPushButton>(form, "recordingControlButton")->click();
        Find<QAction>(form, "recordingControlAction")->trigger();
        QCOMPARE(run.dialogs.messages.size(), 2);
        for (const auto& message : run.dialogs.messages) {
            QCOMPARE(message.text, kNoRecordingControl);
            QCOMPARE(message.icon, Dialogs::Icon::None);
            QCOMPARE(message.title, QString("Tandix Audio Recorder"));
        }
    }

    void theThreeScheduledTasksEntriesOpenTheSameItem() {
        Run run;
        MainWindow& form = run.Load();
        Find<QPushButton>(form, "scheduledTasksButton")->click();
        Find<QAction>(form, "scheduleMenuTasksAction")->trigger();
        Find<QAction>(form, "toolsMenuTasksAction")->trigger();
        QCOMPARE(run.shell.invoked,
                 QStringList({"Scheduled Tasks", "Scheduled Tasks", "Scheduled Tasks"}));

        run.shell.invoked.clear();
        run.shell.items = {"Fonts", "scheduled tasks", "Scheduled Tasks "};
        Find<QPushButton>(form, "scheduledTasksButton")->click();
        Find<QAction>(form, "scheduleMenuTasksAction")->trigger();
        Find<QAction>(form, "toolsMenuTasksAction")->trigger();
        QVERIFY(run.shell.invoked.isEmpty());
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    void playOpensTheFolderAndTheLastRecording() {
        Run run;
        const QString folder = run.dir.filePath("My Recordings");
        QDir().mkpath(folder);
        run.WriteFolder(folder);
        MainWindow& form = run.Load();
        Find<QPushButton>(form, "openFolderButton")->click();
        QCOMPARE(Texts(run.programStarter), QStringList{"Explorer.exe " + folder});

        run.RecordAndStopAt(QTime(21, 47));
        run.programStarter.started.clear();
        Find<QPushButton>(form, "openFolderButton")->click();
        QCOMPARE(Texts(run.programStarter),
                 QStringList(
                     {"Explorer.exe " + folder, "Explorer.exe " + folder + "/" + kBase + ".wav"}));

        const QString other = run.dir.filePath("Other Folder");
        QDir().mkpath(other);
        run.shell.answers << other;
        Find<QPushButton>(form, "chooseFolderButton")->click();
        run.programStarter.started.clear();
        run.programStarter.styles.clear();
        Find<QPushButton>(form, "openFolderButton")->click();
        QCOMPARE(Texts(run.programStarter)[1], "Explorer.exe " + other + "/" + kBase + ".wav");
        QCOMPARE(run.programStarter.styles,
                 QList({ProgramStarter::Style::Normal, ProgramStarter::Style::Normal}));
    }

    void theSmallPictureOpensTheUpdatePage() {
        Run run;
        MainWindow& form = run.Load();
        QTest::mouseClick(Find<QLabel>(form, "updatePicture"), Qt::LeftButton);
        QCOMPARE(Texts(run.programStarter), QStringList{"explorer " + MakerSettings::kWebSite +
                                                        "/downloadtherecordersoftware4B.html"});
        QCOMPARE(run.programStarter.styles[0], ProgramStarter::Style::Minimized);
    }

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
        QCOMPARE(program->startingAddress, run.program() + "/faq.htm");
        QCOMPARE(program->browser->source(), QUrl::fromLocalFile(run.program() + "/faq.htm"));

        program->browser->setSource(QUrl::fromLocalFile(run.program() + "/elsewhere.htm"));
        Find<QAction>(form, "programHelpAction")->trigger(); // loaded already: nothing changes
        QCOMPARE(help->area->subWindowList().size(), 1);
        QCOMPARE(program->browser->source(), QUrl::fromLocalFile(run.program() + "/elsewhere.htm"));

        Find<QAction>(form, "encoderHelpAction")->trigger();
        QCOMPARE(help->area->subWindowList().size(), 2);
        HelpPane* encoder = help->Pane("encoderHelp");
        QVERIFY(encoder);
        QCOMPARE(help->area->activeSubWindow()->widget(), encoder); // in front
        QCOMPARE(encoder->startingAddress, run.program() + "/bladeenc.html");
        // Each pane fills the frame when it is in front.
        QVERIFY(help->area->activeSubWindow()->isMaximized());
        help->area->setActiveSubWindow(help->area->subWindowList().first());
        QVERIFY(help->area->activeSubWindow()->isMaximized());

        // The browsers follow the frame's size; the encoder help's sits 3, 1 in.
        help->showNormal();
        help->resize(700, 500);
        QApplication::processEvents();
        for (HelpPane* child : {program, encoder})
            QCOMPARE(child->browser->size(), child->size());
        QCOMPARE(encoder->browser->pos(), QPoint(3, 1));
        QCOMPARE(program->browser->pos(), QPoint(0, 0));

        // A closed pane loads again into the open frame.
        help->area->subWindowList().first()->close();
        QApplication::processEvents();
        Find<QAction>(form, "programHelpAction")->trigger();
        QCOMPARE(help->area->subWindowList().size(), 2);
        QCOMPARE(form.helpWindow(), help);
    }

    // Installed under a prefix: settings in the user's configuration folder,
    // help pages from share/, the encoder from the configuration folder
    // first and then from libexec/.
    void anInstalledProgramUsesItsInstallationsFolders() {
        Run run;
        const QString prefix = run.dir.filePath("usr");
        const QString config = run.dir.filePath("config");
        QVERIFY(QDir().mkpath(prefix + "/bin"));
        QVERIFY(QDir().mkpath(prefix + "/share/tandix-audio-recorder"));
        QVERIFY(QDir().mkpath(prefix + "/libexec/tandix-audio-recorder"));
        run.folders = ProgramFolders::Find(prefix + "/bin", config);
        QVERIFY(run.folders.installed);
        QVERIFY(QDir().mkpath(run.folders.settings));
        QVERIFY(QFile::copy(TANDIX_SOURCE_DIR "/resources/faq.htm",
                            prefix + "/share/tandix-audio-recorder/faq.htm"));
        run.WriteFolder(run.rescue()); // lands in the program folder: not read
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
        Find<QRadioButton>(form, "radioOption")->click();
        QVERIFY(QFile::exists(config + "/tandix-audio-recorder/tndixrec.tdx"));
        QVERIFY(!QFile::exists(run.settingsPath()));

        Find<QAction>(form, "programHelpAction")->trigger();
        QVERIFY(form.helpWindow()
                    ->Pane("programHelp")
                    ->browser->toPlainText()
                    .contains("How do I install the MP3 encoder?"));

        const QString installed = prefix + "/libexec/tandix-audio-recorder/bladeenc";
        const QString own = config + "/tandix-audio-recorder/bladeenc";
        for (const QString& encoder : {installed, own}) {
            run.WriteFile(encoder, "#!/bin/sh\n");
            Find<QAction>(form, "encoderWindowAction")->trigger();
            QVERIFY(form.encoderWindow() && form.encoderWindow()->isVisible());
            form.encoderWindow()->encodeButton->click();
            QCOMPARE(run.programRunner.calls.last().program, encoder);
        }
    }

    void theEncoderWindowsHelpButtonOpensTheEncoderHelp() {
        Run run;
        run.InstallEncoder();
        MainWindow& form = run.Load();
        Find<QAction>(form, "encoderWindowAction")->trigger();
        form.encoderWindow()->helpButton->click();
        QVERIFY(form.helpWindow() && form.helpWindow()->Pane("encoderHelp"));
    }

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
        QCOMPARE(Texts(run.programStarter),
                 QStringList{"explorer " + MakerSettings::kSites[1].address});
        QCOMPARE(run.programStarter.styles[0], ProgramStarter::Style::Minimized);
        QTest::mouseClick(about->supportLabel, Qt::LeftButton); // the support address is plain text
        QCOMPARE(run.programStarter.started.size(), 1);
    }
};

QTEST_MAIN(TestMainWindowDesktop)
#include "tst_mainwindowdesktop.moc"
