// The MP3 encoder window and the conversion after recording, on doubles.
#include "core/encoder/encoder.h"
#include "core/encoder/encoderjob.h"
#include "gui/encoderwindow/encoderwindow.h"
#include "gui/mainwindow/mainwindowrun.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Sets the text and then emits activated itself, because QComboBox emits activated only for a
// user's pick and the window reacts to that signal, not to a plain index change.
void Choose(EncoderWindow& window, const QString& rate) {
    window.bitrateBox->setCurrentText(rate);
    emit window.bitrateBox->activated(window.bitrateBox->currentIndex());
}

} // namespace

// Each test builds its own Run, so folders, settings files and fakes start empty; InstallEncoder
// decides whether an encoder sits in the program folder.
class TestMp3 : public QObject {
    Q_OBJECT

  private:
    // The encoder window keeps its command line in this file of the program folder, apart from the
    // main settings file.
    static QString EncoderSettings(const Run& run) {
        return run.dir.filePath("program/tndixrec3.tdx");
    }
    // A file that cannot be opened reads as "(missing)", so an absent file and an empty one
    // compare differently.
    static QByteArray EncoderSettingsBytes(const Run& run) {
        QFile file(EncoderSettings(run));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // Goes through the menu action as a user does, then takes the window the main window now
    // holds.
    static EncoderWindow& OpenFromMenu(MainWindow& form) {
        Find<QAction>(form, "encoderWindowAction")->trigger();
        return *form.encoderWindow();
    }

  private slots:
    void bitratesAreAddedToTheCommandLine() {
        Run run;
        run.InstallEncoder();
        EncoderWindow& window = OpenFromMenu(run.Load());
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowTitle(), QString("MP3 Encoder"));
        // Without a saved command line the box holds the encoder's name and one blank, which the
        // first bitrate joins directly.
        QCOMPARE(window.commandEdit->text(), QString("bladeenc ")); // no settings file yet
        QCOMPARE(window.bitrateBox->count(), 14);
        // No bitrate is chosen at first, so the first Choose is a real change.
        QCOMPARE(window.bitrateBox->currentIndex(), -1);
        Choose(window, "128");
        // Each pick appends "-" and the rate with no blank between picks: the name and blank, then
        // "-128", then "-64", give the line compared below.
        Choose(window, "64");
        QCOMPARE(window.commandEdit->text(), QString("bladeenc -128-64"));
        // Clear goes back to the bare start, trailing blank included, and the next pick starts a
        // fresh list.
        window.clearButton->click();
        QCOMPARE(window.commandEdit->text(), QString("bladeenc "));
        Choose(window, "40");
        QCOMPARE(window.commandEdit->text(), QString("bladeenc -40"));
        // Picking and clearing write no file; only Encode and the Close button save.
        QCOMPARE(EncoderSettingsBytes(run), QByteArray("(missing)")); // nothing saved yet
    }

    // Encode saves the command line and starts the encoder in the program
    // folder with the file selection as one argument, its pattern unexpanded.
    void encodeStartsTheEncoderWithTheFileSelection() {
        Run run;
        run.InstallEncoder();
        // A folder name with a blank checks that the file selection still reaches the encoder as a
        // single argument.
        const QString folder = run.dir.filePath("My Recordings");
        QDir().mkpath(folder);
        // A real WAV file is present, so an expanded pattern would show up as "one.wav" in the
        // arguments instead of the pattern.
        run.WriteFile(folder + "/one.wav", "x");
        run.WriteFolder(folder);
        EncoderWindow& window = OpenFromMenu(run.Load());
        QCOMPARE(window.filesEdit->text(), folder + "/*.wav");
        window.encodeButton->click();
        QCOMPARE(run.programRunner.calls.size(), 1);
        // The encoder is started from the program folder under its plain name.
        QCOMPARE(run.programRunner.calls[0].program, run.program() + "/bladeenc");
        QCOMPARE(run.programRunner.calls[0].arguments, QStringList{folder + "/*.wav"});
        // The saved form is the command line in double quotes followed by CR LF.
        QCOMPARE(EncoderSettingsBytes(run), QByteArray("\"bladeenc \"\r\n"));
        QVERIFY(window.isVisible()); // the window stays open

        // Picking 128 turns the command into the name plus "-128", and the typed options follow
        // it; the words after the name become separate arguments split at blanks, with the
        // selection last.
        Choose(window, "128");
        window.commandEdit->setText(window.commandEdit->text() + " -mono -quit");
        // The first call is not finished yet, and a second Encode still starts a second encoder
        // instead of waiting.
        window.encodeButton->click(); // while the first encoder still runs
        QCOMPARE(run.programRunner.calls[1].arguments,
                 QStringList({"-128", "-mono", "-quit", folder + "/*.wav"}));
        // The window reports a program that could not start, not what the
        // encoder makes of its files.
        run.programRunner.Finish(0, {ProgramRunner::End::Kind::Exited, 1, "bladeenc: no WAV"});
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    // Each row pairs a typed command line with the exact bytes the Close button should store.
    void commandLinesReadBackUnchanged_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("bitrate") << "bladeenc -128" << QByteArray("\"bladeenc -128\"\r\n");
        // Leading and trailing blanks are kept inside the quotes, not trimmed.
        QTest::newRow("blanks around")
            << "  bladeenc -64  " << QByteArray("\"  bladeenc -64  \"\r\n");
        QTest::newRow("commas") << "bladeenc -64,-mono" << QByteArray("\"bladeenc -64,-mono\"\r\n");
        // An inner double quote is doubled, so the command -"x" becomes -""x"" inside the outer
        // quotes; reading the file undoes that.
        QTest::newRow("a double quote")
            << "bladeenc -\"x\"" << QByteArray("\"bladeenc -\"\"x\"\"\"\r\n");
    }

    void commandLinesReadBackUnchanged() {
        QFETCH(QString, command);
        QFETCH(QByteArray, stored);
        Run run;
        run.InstallEncoder();
        MainWindow& form = run.Load();
        EncoderWindow& window = OpenFromMenu(form);
        window.commandEdit->setText(command);
        window.closeButton->click(); // Close saves
        // QTRY_VERIFY keeps the event loop running until the main window no longer holds an
        // encoder window, so the next open builds a fresh one that reads the file.
        QTRY_VERIFY(!form.encoderWindow());
        QCOMPARE(EncoderSettingsBytes(run), stored);
        // The reopened window reads the stored bytes back, so any quoting or trimming mistake
        // shows as a different command line.
        QCOMPARE(OpenFromMenu(form).commandEdit->text(), command);
    }

    void closingByTheTitleBarSavesNothing() {
        Run run;
        run.InstallEncoder();
        MainWindow& form = run.Load();
        EncoderWindow& window = OpenFromMenu(form);
        window.commandEdit->setText("bladeenc -320");
        window.encodeButton->click(); // saved
        window.commandEdit->setText("bladeenc -32");
        // close() stands for the title bar's close; the typed -32 is dropped and the next window
        // shows the line Encode saved.
        window.close();
        QTRY_VERIFY(!form.encoderWindow());
        QCOMPARE(OpenFromMenu(form).commandEdit->text(), QString("bladeenc -320"));
    }

    // Every WAV file of the recording folder; while none is chosen (or it is
    // gone), of the folder where recordings then go.
    void theFileSelectionIsTheRecordingFoldersWavFiles_data() {
        QTest::addColumn<QString>("folderFile"); // "RECORDINGS": the run's; null: no file
        QTest::addColumn<QString>("selection");  // "RESCUE": the rescue folder
        // "RECORDINGS" and "RESCUE" are placeholders that the test replaces with the run's own
        // folders before writing and comparing.
        QTest::newRow("a recording folder") << "RECORDINGS"
                                            << "RECORDINGS/*.wav";
        // A null folderFile writes no folder file at all, while the empty string in the next row
        // writes one that holds an empty quoted name; both fall back to the rescue folder.
        QTest::newRow("none chosen") << QString() << "RESCUE/*.wav";
        QTest::newRow("an empty folder file") << ""
                                              << "RESCUE/*.wav";
        // The named folder does not exist, so the selection also falls back to the rescue folder.
        QTest::newRow("a folder that is gone") << "RECORDINGS/gone"
                                               << "RESCUE/*.wav";
        QTest::newRow("the root: two separators") << "/"
                                                  << "//*.wav";
    }

    void theFileSelectionIsTheRecordingFoldersWavFiles() {
        QFETCH(QString, folderFile);
        QFETCH(QString, selection);
        Run run;
        run.InstallEncoder();
        // isNull rather than isEmpty, so the empty-string row still writes its folder file.
        if (!folderFile.isNull())
            run.WriteFolder(folderFile.replace("RECORDINGS", run.recordings()));
        // replace changes selection in place before the comparison, mapping both placeholders to
        // real paths.
        QCOMPARE(OpenFromMenu(run.Load()).filesEdit->text(),
                 selection.replace("RECORDINGS", run.recordings()).replace("RESCUE", run.rescue()));
    }

    void browseSetsTheFileSelection() {
        Run run;
        run.InstallEncoder();
        EncoderWindow& window = OpenFromMenu(run.Load());
        const QString before = window.filesEdit->text();
        // With no file name given to the fake dialogs, the open dialog counts as cancelled and the
        // selection keeps its earlier text.
        window.browseButton->click(); // cancelled
        QCOMPARE(window.filesEdit->text(), before);
        QCOMPARE(
            run.dialogs.openDialogs,
            QStringList{
                "Select a WAV file (CD quality only)|Select WAV recording - CD quality |*.wav"});
        // The picked file sits next to the settings file under a ".wav" name and is written, so it
        // exists when the window takes it.
        run.dialogs.fileName = run.settingsPath() + ".wav";
        run.WriteFile(run.dialogs.fileName, "x");
        window.browseButton->click();
        QCOMPARE(window.filesEdit->text(), run.dialogs.fileName);
    }

    void problemsAreReported() {
        Run run;
        run.InstallEncoder();
        // A folder created at the settings file's path makes every save of the command line fail.
        QVERIFY(QDir().mkpath(EncoderSettings(run))); // a folder where the file should be
        EncoderWindow& window = OpenFromMenu(run.Load());
        window.encodeButton->click();
        // Two Encodes give two save failures and two recorded program calls.
        window.encodeButton->click();
        // Both calls end as not started, with "execve" as the reason text.
        for (qsizetype i = 0; i < 2; ++i)
            run.programRunner.Finish(i, {ProgramRunner::End::Kind::NotStarted, 0, "execve"});
        QStringList texts;
        for (const auto& message : run.dialogs.messages)
            texts << message.text;
        // The save failure is told once, although Encode was clicked twice.
        QCOMPARE(texts.filter("could not be saved").size(), 1); // once
        // Each program that could not start is told, so two messages name the encoder's full path.
        QCOMPARE(
            texts.filter("The program \"" + run.program() + "/bladeenc\" could not be started.")
                .size(),
            2);
    }

    // There is no InstallEncoder here, so the program folder holds no encoder.
    void withoutTheEncoderTheNoticeShows() {
        Run run;
        MainWindow& form = run.Load();
        // The three actions that would open or explain the encoder each show the install notice
        // instead.
        Find<QAction>(form, "encoderWindowAction")->trigger();
        Find<QAction>(form, "mp3MenuHelpAction")->trigger();
        Find<QAction>(form, "encoderHelpAction")->trigger();
        // The encoder window is never built without the encoder.
        QVERIFY(!form.encoderWindow());
        QCOMPARE(run.dialogs.messages.size(), 3);
        for (const auto& message : run.dialogs.messages) {
            QCOMPARE(message.text, EncoderNotice());
            // The notice is a plain message with no icon, under the program's title.
            QCOMPARE(message.icon, Dialogs::Icon::None);
            QCOMPARE(message.title, QString("Tandix Audio Recorder"));
        }
    }

    // The expected text keeps its CR LF breaks where the notice has them, so any change to
    // EncoderNotice() shows up here.
    void theNoticeTextIsExact() {
        QCOMPARE(
            EncoderNotice(),
            QString("To install the free Blade mp3 encoder, download bladeenc.exe (do an Internet "
                    "search to "
                    "find it) and save to folder 'Tandix Audio Recorder'.  For details, see Help > "
                    "Tandix Audio "
                    "Recorder Help Question 7.The algorithm to create MP3 files is patented. "
                    "Tandix would not "
                    "be able to \r\ninclude an MP3 feature without either charging a fee or "
                    "violating the law "
                    "\r\nin many countries.  Tandix Audio Recorder comes with the ability to use "
                    "the \r\nfree "
                    "bladeenc MP3 encoder, which you can download separately. You are "
                    "\r\nresponsible for "
                    "compliance with any licensing restrictions imposed by MP3 encoders.\r\n"));
    }

    // savedTick decides whether the settings line already holds a ticked MP3 box; neither row
    // installs an encoder.
    void tickingWithoutTheEncoderIsTakenBack_data() {
        QTest::addColumn<bool>("savedTick");
        QTest::newRow("ticking") << false;
        QTest::newRow("unticking a saved tick") << true;
    }

    void tickingWithoutTheEncoderIsTakenBack() {
        QFETCH(bool, savedTick);
        Run run;
        // Only the tick differs from the window's design, so nothing else saves.
        const QByteArray line = QByteArray("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"\",") +
                                (savedTick ? "1" : "0") + ",0,0,\"\"";

        // The seventh field of the line is the MP3 tick, set from the row.
        run.WriteSettings(line);
        MainWindow& form = run.Load();
        // Start-up takes a saved tick back with the notice, so that row begins with one message
        // already shown.
        QCOMPARE(run.dialogs.messages.size(),
                 savedTick ? 1 : 0); // start-up takes a saved tick back
        QVERIFY(!Find<QCheckBox>(form, "convertToMp3Box")->isChecked());
        // Clicking the box shows the notice again and leaves the box unticked.
        Find<QCheckBox>(form, "convertToMp3Box")->click();
        QVERIFY(!Find<QCheckBox>(form, "convertToMp3Box")->isChecked());
        QCOMPARE(run.dialogs.messages.size(), savedTick ? 2 : 1);
        QCOMPARE(run.dialogs.messages.last().text, EncoderNotice());
        // The file still holds the line as written, with the CR LF that WriteSettings adds, even
        // in the row whose tick was taken back.
        QCOMPARE(run.Settings(), line + "\r\n"); // the settings were not written
    }

    void theConversionFollowsTheCdOption() {
        Run run;
        run.InstallEncoder();
        run.WriteFolder(run.recordings());
        // Field seven is 1, so the MP3 box starts ticked, with CD from field three.
        run.WriteSettings("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"60\",1,0,0,\"\"");
        MainWindow& form = run.Load();
        QVERIFY(Find<QCheckBox>(form, "convertToMp3Box")->isChecked() &&
                !Find<QCheckBox>(form, "convertToMp3Box")->isHidden());

        // A recording stopped under CD with the tick starts one conversion.
        run.RecordAndStopAt(QTime(21, 47));
        QCOMPARE(run.programRunner.calls.size(), 1);

        Find<QRadioButton>(form, "radioOption")->click(); // Radio: offered no more, tick kept
        QVERIFY(Find<QCheckBox>(form, "convertToMp3Box")->isHidden() &&
                Find<QCheckBox>(form, "convertToMp3Box")->isChecked());
        // With Radio chosen, the hidden tick converts nothing.
        run.RecordAndStopAt(QTime(21, 48));
        QCOMPARE(run.programRunner.calls.size(), 1);

        // Back on CD the kept tick applies again, which gives a second conversion.
        Find<QRadioButton>(form, "cdOption")->click();
        run.RecordAndStopAt(QTime(21, 49));
        QCOMPARE(run.programRunner.calls.size(), 2);

        // The conversions opened no window that could keep the program
        // running once the main window has closed.
        QVERIFY(!form.encoderWindow());
        // After the main window closes, every top-level widget must be hidden; a window left
        // visible is named by its object name.
        form.close();
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    }

    // Each recording converts the file just saved, wherever it went, with the
    // saved options; the encoder's end reaches the user as a message.
    void theRecordingJustSavedIsConverted_data() {
        QTest::addColumn<QString>("firstFolder");  // in the run's folder; empty: none chosen
        QTest::addColumn<QString>("secondFolder"); // chosen between the two recordings
        // With no folder file the recordings go to the rescue folder, which the folder helper
        // returns for an empty name.
        QTest::newRow("no folder chosen") << ""
                                          << "";
        QTest::newRow("a folder with blanks") << "My Recordings"
                                              << "My Recordings";
        // Only in this row do the two names differ, so the folder is chosen with the folder button
        // between the two recordings.
        QTest::newRow("a folder chosen between recordings") << "recordings"
                                                            << "My Recordings";
    }

    void theRecordingJustSavedIsConverted() {
        QFETCH(QString, firstFolder);
        QFETCH(QString, secondFolder);
        Run run;
        run.InstallEncoder();
        // Makes the named folder under the run's folder and returns its path; an empty name maps
        // to the rescue folder instead.
        const auto folder = [&run](const QString& name) {
            QDir(run.dir.path()).mkpath(name);
            return name.isEmpty() ? run.rescue() : run.dir.filePath(name);
        };
        if (!firstFolder.isEmpty())
            run.WriteFolder(folder(firstFolder));
        // The saved command line adds -128, which each conversion must carry before the file.
        run.WriteFile(EncoderSettings(run), "\"bladeenc -128\"\r\n");
        run.WriteSettings("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"60\",1,0,0,\"\"");
        MainWindow& form = run.Load();
        run.RecordAndStopAt(QTime(21, 47));
        if (secondFolder != firstFolder) {
            // The fake desktop hands this path to the folder dialog that the button opens.
            run.desktop.answers << folder(secondFolder);
            Find<QPushButton>(form, "chooseFolderButton")->click();
        }
        run.RecordAndStopAt(QTime(21, 48));

        // The first recording runs from the clock's start at 21:05 to 21:47, which gives kBase.
        // The second starts at 21:47, where the first stop left the clock, and ends at 21:48,
        // hence its "21-47to21-48" name.
        const QStringList saved{folder(firstFolder) + "/" + kBase + ".wav",
                                folder(secondFolder) +
                                    "/TandixRecording_03-14-2006_21-47to21-48.wav"};
        QCOMPARE(run.programRunner.calls.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(QFile::exists(saved[i]), qPrintable(saved[i]));
            QCOMPARE(run.programRunner.calls[i].program, run.program() + "/bladeenc");
            // The saved file follows the options as one argument, blanks in its folder included.
            QCOMPARE(run.programRunner.calls[i].arguments, QStringList({"-128", saved[i]}));
        }
        // Neither started encoder has ended yet, so the job still runs.
        QVERIFY(form.encoderJob().running());

        // Only messages that arrive after this count are checked, which leaves out any shown while
        // recording.
        const qsizetype before = run.dialogs.messages.size();
        // chopped(3) drops "wav" from the second file's path, so adding "mp3" gives the name the
        // encoder writes.
        const QString mp3 = saved[1].chopped(3) + "mp3";
        run.WriteFile(mp3, "ID3");
        // The second encoder ends first, with status 0 and an MP3 present, and the status line
        // reports it.
        run.programRunner.Finish(1, {ProgramRunner::End::Kind::Exited, 0, {}});
        // A written MP3 is told in the status line, which shows it when clicked.
        QLabel* status = Find<QLabel>(form, "statusLine");
        QVERIFY2(status->text().startsWith("MP3 written: ") &&
                     status->text().contains(QFileInfo(mp3).fileName()),
                 qPrintable(status->text()));
        // Activating the status line's link with "file" is expected to ask the desktop to show the
        // MP3.
        emit status->linkActivated("file");
        QCOMPARE(run.desktop.calls.last(), "ShowFile " + mp3);
        // The first encoder then ends with status 1; its message names the first recording, the
        // status and the encoder's text.
        run.programRunner.Finish(0, {ProgramRunner::End::Kind::Exited, 1, "bladeenc: no room"});
        // With both calls ended, the job no longer runs.
        QVERIFY(!form.encoderJob().running());
        const QList<FakeDialogs::Message> shown = run.dialogs.messages.mid(before);
        // Only the failure makes a box; the success went to the status line.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, "The recording \"" + saved[0] +
                                    "\" could not be converted to MP3: the encoder ended with "
                                    "status 1 and said \"bladeenc: no room\".");
        QCOMPARE(shown[0].icon, Dialogs::Icon::Critical);
        QCOMPARE(shown[0].wait, Dialogs::Wait::No); // nothing waits for a click
    }

    // A recording that could be saved nowhere is not converted: neither it
    // nor the recording before it.
    void aRecordingSavedNowhereIsNotConverted() {
        Run run;
        run.InstallEncoder();
        run.WriteFolder(run.recordings());
        run.WriteSettings("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"60\",1,0,0,\"\"");
        run.Load();
        run.RecordAndStopAt(QTime(21, 47));
        // Both the recording folder and the rescue folder refuse the second save, so it is saved
        // nowhere.
        run.capture.saveAnswers[run.recordings()] = CaptureError::WriteFailed;
        run.capture.saveAnswers[run.rescue()] = CaptureError::WriteFailed;
        run.RecordAndStopAt(QTime(21, 48));
        // Only the first recording was converted; the one saved nowhere started no encoder.
        QCOMPARE(run.programRunner.calls.size(), 1);
        QCOMPARE(run.programRunner.calls[0].arguments.last(),
                 run.recordings() + "/" + kBase + ".wav");
    }

    // A scheduled run ends after its recording; what the encoder did is
    // told without waiting for a click, and on stderr.
    void anUnattendedRunTellsTheResultWithoutWaiting() {
        Run run;
        run.InstallEncoder();
        run.WriteFolder(run.recordings());
        // The eighth field is 1, so the recording starts during Load and the run counts as
        // scheduled.
        run.WriteSettings("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"60\",1,1,0,\"\"");
        MainWindow& form = run.Load();
        run.clock.now.setTime(QTime(21, 47));
        // Stop alone ends the recording that start-up began; there was no Record click.
        Find<QPushButton>(form, "stopButton")->click();
        QCOMPARE(run.programRunner.calls.size(), 1);
        // The encoder does not start, and a message tells of it.
        run.programRunner.Finish(0, {ProgramRunner::End::Kind::NotStarted, 0, "execve"});
        QCOMPARE(run.dialogs.messages.size(), 1);
        QVERIFY(run.dialogs.messages[0].text.contains("could not be converted to MP3"));
        // The message does not wait, so the scheduled run can end without a click.
        QCOMPARE(run.dialogs.messages[0].wait, Dialogs::Wait::No);
    }
};

// QTEST_MAIN builds the QApplication the widgets need and runs every private slot as a test,
// feeding each one the rows of its _data slot.
QTEST_MAIN(TestMp3)
#include "tst_mp3.moc"
