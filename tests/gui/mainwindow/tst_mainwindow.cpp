// The main window on test doubles, driven the way a user drives it.
#include "core/recording/qualitypreset.h"
#include "gui/mainwindow/mainwindowrun.h"
#include "gui/mainwindow/savingnotice.h"
#include "gui/recovery/recoverywindow.h"

#include <QDialog>
#include <QSpinBox>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

// Registers AudioFormat with the meta-type system, so it can be a QTest data column and be read
// with QFETCH.
Q_DECLARE_METATYPE(AudioFormat)

namespace {

// Builds a recording that an earlier run left unsaved, from 21:05 to 21:47 on 14 March 2006. That
// is the same span as kBase, so saving it yields kBase's name. Its last field, 5200, is what the
// recovery window shows as ":05".
UnsavedRecordings::Recording Orphan(const QString& path) {
    const QDate day(2006, 3, 14);
    return {path, QDateTime(day, QTime(21, 5)), QDateTime(day, QTime(21, 47)), 5200};
}

} // namespace

// Each test starts from a fresh Run, writes any settings, folder or choices file before Load, and
// then checks the window's controls, the recorder and what the fakes recorded. The main settings
// line has ten comma-separated fields, and the first five are #TRUE# or #FALSE#.
class TestMainWindow : public QObject {
    Q_OBJECT

  private slots:
    // What the window shows is what Record records: CD stereo, no limit.
    void firstStartWithoutFilesChoosesCdStereoWithoutLimit() {
        Run run;
        MainWindow& form = run.Load();
        // Building the window opens no capture.
        QVERIFY(run.capture.calls.isEmpty());
        for (const char* name : {"telephoneOption", "radioOption", "monoOption"})
            QVERIFY2(!Find<QRadioButton>(form, name)->isChecked(), name);
        QVERIFY(Find<QRadioButton>(form, "cdOption")->isChecked());
        QVERIFY(Find<QRadioButton>(form, "stereoOption")->isChecked());
        QCOMPARE(Find<QComboBox>(form, "minutesBox")->currentText(), QString("no limit"));
        // The minutes box holds 148 entries, and "no limit" is shown first.
        QCOMPARE(Find<QComboBox>(form, "minutesBox")->count(), 148);
        for (QCheckBox* box :
             {Find<QCheckBox>(form, "convertToMp3Box"), Find<QCheckBox>(form, "recordOnOpenBox"),
              Find<QCheckBox>(form, "streamOnOpenBox")})
            QCOMPARE(box->checkState(), Qt::Unchecked);
        // With no folder file, the folder field and the address are empty.
        QVERIFY(Find<QLineEdit>(form, "folderEdit")->text().isEmpty());
        QVERIFY(Find<QComboBox>(form, "addressBox")->currentText().isEmpty());
        QVERIFY(Find<QPushButton>(form, "recordButton")->isEnabled());
        QVERIFY(!Find<QPushButton>(form, "pauseButton")->isEnabled() &&
                !Find<QPushButton>(form, "stopButton")->isEnabled());
        // Before any recording, the recorder's last name is "empty".
        QCOMPARE(run.recorder->lastRecordingName(), QString("empty"));
        QVERIFY(form.isVisible());
        QVERIFY(!QFile::exists(run.settingsPath())); // start-up alone writes nothing
        // Record alone still writes no settings file, and it captures at 44100 Hz with two
        // channels and 16 bits.
        Find<QPushButton>(form, "recordButton")->click();
        QCOMPARE(run.capture.formats, QList<AudioFormat>{(AudioFormat{44100, 2, 16})});
        QVERIFY(!QFile::exists(run.settingsPath()));
    }

    void recordTakesTheFormatOfTheChosenQuality_data() {
        QTest::addColumn<QByteArray>("options"); // fields 1 to 5 of the settings file
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        // The five fields are Telephone, Radio, CD, Mono and Stereo. Mono records 8 bits and
        // stereo 16, at 11025, 22050 or 44100 Hz.
        QTest::newRow("CD stereo")
            << QByteArray("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#") << 44100 << 2 << 16;
        QTest::newRow("CD mono") << QByteArray("#FALSE#,#FALSE#,#TRUE#,#TRUE#,#FALSE#") << 44100
                                 << 1 << 8;
        QTest::newRow("Radio stereo")
            << QByteArray("#FALSE#,#TRUE#,#FALSE#,#FALSE#,#TRUE#") << 22050 << 2 << 16;
        QTest::newRow("Radio mono")
            << QByteArray("#FALSE#,#TRUE#,#FALSE#,#TRUE#,#FALSE#") << 22050 << 1 << 8;
        QTest::newRow("Telephone stereo")
            << QByteArray("#TRUE#,#FALSE#,#FALSE#,#FALSE#,#TRUE#") << 11025 << 2 << 16;
        QTest::newRow("Telephone mono")
            << QByteArray("#TRUE#,#FALSE#,#FALSE#,#TRUE#,#FALSE#") << 11025 << 1 << 8;
        // Without a choice the window shows CD and stereo, and records them.
        QTest::newRow("no channel option gives stereo")
            << QByteArray("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#FALSE#") << 44100 << 2 << 16;
        // With no quality field true, CD is used while the mono field still applies, which gives
        // 8-bit mono at 44100 Hz.
        QTest::newRow("no quality gives CD")
            << QByteArray("#FALSE#,#FALSE#,#FALSE#,#TRUE#,#FALSE#") << 44100 << 1 << 8;
    }

    void recordTakesTheFormatOfTheChosenQuality() {
        QFETCH(QByteArray, options);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        Run run;
        // Fields six to ten complete the line: no minutes, all three boxes at 0 and no address.
        run.WriteSettings(options + ",\"\",0,0,0,\"\"");
        MainWindow& form = run.Load();
        Find<QPushButton>(form, "recordButton")->click();
        // Record opens and starts the capture and does nothing else.
        QCOMPARE(run.capture.calls,
                 (QList<FakeCapture::Call>{FakeCapture::Call::Open, FakeCapture::Call::Start}));
        QCOMPARE(run.capture.formats, QList<AudioFormat>{(AudioFormat{rate, channels, bits})});
        // While recording, only Pause and Stop are enabled.
        QVERIFY(!Find<QPushButton>(form, "recordButton")->isEnabled() &&
                Find<QPushButton>(form, "pauseButton")->isEnabled() &&
                Find<QPushButton>(form, "stopButton")->isEnabled());
        // The start stamp comes from the fake clock's starting time, 21:05 on 03-14-2006, the
        // start that kBase also carries.
        QCOMPARE(run.recorder->startStamp(), QString("03-14-2006_21:05"));
    }

    void recordingsWithOneBaseNameGetLetters() {
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        // Three recordings with the same start and stop times share one base name.
        for (int i = 0; i < 3; ++i) {
            // RecordAndStopAt leaves the clock at 21:47, so moving it back to 21:05 keeps every
            // start at the same time.
            run.clock.now.setTime(QTime(21, 5));
            run.RecordAndStopAt(QTime(21, 47));
        }
        // The first recording keeps the plain name and the later ones get B, then C; there is no
        // A.
        QCOMPARE(run.capture.savePaths, (QStringList{run.recordings() + "/" + kBase + ".wav",
                                                     run.recordings() + "/" + kBase + "B.wav",
                                                     run.recordings() + "/" + kBase + "C.wav"}));
        QCOMPARE(run.recorder->lastRecordingName(), kBase + "C.wav");
        // After Stop, only Record is enabled again.
        QVERIFY(Find<QPushButton>(form, "recordButton")->isEnabled() &&
                !Find<QPushButton>(form, "pauseButton")->isEnabled() &&
                !Find<QPushButton>(form, "stopButton")->isEnabled());
    }

    // Nothing is overwritten even when the plain name and B to D are taken.
    void namesGoOnPastD() {
        Run run;
        run.WriteFolder(run.recordings());
        // The plain name and the B to D names already exist on disk.
        for (const char* suffix : {"", "B", "C", "D"})
            run.WriteFile(run.recordings() + "/" + kBase + QLatin1String(suffix) + ".wav", "taken");
        run.Load();
        run.RecordAndStopAt(QTime(21, 47));
        // The next free letter, E, is used, and no taken name is saved to.
        QCOMPARE(run.recorder->lastRecordingName(), kBase + "E.wav");
        QCOMPARE(run.capture.savePaths, QStringList{run.recordings() + "/" + kBase + "E.wav"});
    }

    void stopWhilePausedSaves() {
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        Find<QPushButton>(form, "recordButton")->click();
        Find<QPushButton>(form, "pauseButton")->click();
        // Pause moves the recorder to Paused.
        QCOMPARE(run.recorder->state(), RecorderState::Paused);
        run.clock.now.setTime(QTime(21, 47));
        // Stop while paused still saves.
        Find<QPushButton>(form, "stopButton")->click();
        using Call = FakeCapture::Call;
        // The capture sees Stop and then Save, after the earlier Pause.
        QCOMPARE(run.capture.calls,
                 (QList<Call>{Call::Open, Call::Start, Call::Pause, Call::Stop, Call::Save}));
        QCOMPARE(run.recorder->state(), RecorderState::Idle);
        // After Stop, the Pause button shows the style's usual colour again, not the paused
        // colour.
        QCOMPARE(
            Find<QPushButton>(form, "pauseButton")->palette().color(QPalette::Button),
            QApplication::palette(Find<QPushButton>(form, "pauseButton")).color(QPalette::Button));
    }

    void pauseShowsItsColourAndStopsTheCount() {
        Run run;
        MainWindow& form = run.Load();
        // The palette's usual button colour, for comparison after resuming.
        const QColor normal =
            QApplication::palette(Find<QPushButton>(form, "pauseButton")).color(QPalette::Button);
        Find<QPushButton>(form, "recordButton")->click();
        // Thirty ticks count thirty seconds, shown as ":30", with no minutes shown under one
        // minute.
        for (int i = 0; i < 30; ++i)
            run.Tick();
        Find<QPushButton>(form, "pauseButton")->click();
        QCOMPARE(run.capture.calls.last(), FakeCapture::Call::Pause);
        // While paused, the button takes this fixed yellow.
        QCOMPARE(Find<QPushButton>(form, "pauseButton")->palette().color(QPalette::Button),
                 QColor(236, 192, 19));
        QCOMPARE(Find<QLabel>(form, "elapsedLabel")->text(), QString(":30"));
        // Clicking Pause again resumes the capture and restores the usual colour.
        Find<QPushButton>(form, "pauseButton")->click();
        QCOMPARE(run.capture.calls.last(), FakeCapture::Call::Resume);
        QCOMPARE(Find<QPushButton>(form, "pauseButton")->palette().color(QPalette::Button), normal);
        // One more tick after resuming shows ":31", so the count went on from thirty.
        run.Tick();
        QCOMPARE(Find<QLabel>(form, "elapsedLabel")->text(), QString(":31"));
    }

    // Each tick counts a second; Stop runs on the tick that reaches the
    // minutes chosen, also when they are changed during the recording.
    void chosenMinutesStopTheRecording_data() {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<int>("changeAfter"); // ticks, then "1" is chosen; 0: no change
        QTest::addColumn<int>("stopTick");
        QTest::addColumn<QString>("shown");
        // One minute is 60 ticks and 1000 minutes are 60000 ticks, shown as "1000:00".
        QTest::newRow("1 minute") << "1" << 0 << 60 << "1:00";
        QTest::newRow("1000 minutes") << "1000" << 0 << 60000 << "1000:00";
        // After 90 ticks the limit changes from 5 to 1, which is already past 60 seconds, so the
        // very next tick, the 91st, stops and the label keeps "1:31".
        QTest::newRow("5 changed to 1 after 90 ticks") << "5" << 90 << 91 << "1:31";
    }

    void chosenMinutesStopTheRecording() {
        QFETCH(QString, minutes);
        QFETCH(int, changeAfter);
        QFETCH(int, stopTick);
        QFETCH(QString, shown);
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        Find<QComboBox>(form, "minutesBox")->setCurrentText(minutes);
        Find<QPushButton>(form, "recordButton")->click();
        int tick = 0;
        // The loop ends when Record is enabled again, meaning the recording stopped, or at
        // stopTick, which bounds it.
        while (!Find<QPushButton>(form, "recordButton")->isEnabled() && tick < stopTick) {
            run.Tick();
            ++tick;
            if (tick == 1)
                QCOMPARE(Find<QLabel>(form, "elapsedLabel")->text(), QString(":01"));
            if (tick == changeAfter)
                Find<QComboBox>(form, "minutesBox")->setCurrentText("1");
        }
        // Reaching exactly stopTick with Record enabled shows that the stop came on that tick,
        // neither earlier nor never.
        QCOMPARE(tick, stopTick);
        QVERIFY(Find<QPushButton>(form, "recordButton")->isEnabled());
        QCOMPARE(Find<QLabel>(form, "elapsedLabel")->text(), shown); // the final time stays shown
        // There is one save for the one recording.
        QCOMPARE(run.capture.savePaths.size(), 1);
    }

    // A Record that the capture refuses leaves the window idle, says so once,
    // and offers no Stop for a recording that does not exist.
    void aRecordThatCannotStartLeavesTheWindowIdle() {
        Run run;
        run.WriteFolder(run.recordings());
        // The capture refuses Start with NoAudioServer.
        run.capture.answers[FakeCapture::Call::Start] = CaptureError::NoAudioServer;
        MainWindow& form = run.Load();
        // The meter runs first, to show that a refused Record leaves it running.
        form.StartMeter();
        QVERIFY(form.meterOn());
        Find<QPushButton>(form, "recordButton")->click();
        QVERIFY(Find<QPushButton>(form, "recordButton")->isEnabled());
        QVERIFY(!Find<QPushButton>(form, "pauseButton")->isEnabled() &&
                !Find<QPushButton>(form, "stopButton")->isEnabled());
        QVERIFY(form.meterOn());
        // The refusal is told once, as "Recording could not start".
        QCOMPARE(run.dialogs.messages.size(), 1);
        QVERIFY(run.dialogs.messages[0].text.startsWith("Recording could not start"));
        // With no recording, Stop and Exit save nothing and add no message.
        Find<QAction>(form, "stopAction")->trigger();
        Find<QAction>(form, "exitAction")->trigger();
        QVERIFY(run.capture.savePaths.isEmpty());
        QCOMPARE(run.dialogs.messages.size(), 1);
    }

    // No message waits for a click, whatever it says: a recording, a Stop or
    // a termination signal are never held up by a box nobody closes.
    void noMessageWaits_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("audioDevices");
        QTest::addColumn<bool>("recordRefused");
        QTest::addColumn<QString>("message");
        // Field seven at 1 asks for MP3 conversion with no encoder installed, which brings the
        // notice; field eight at 1 starts a recording on open.
        const QByteArray convertToMp3 = "#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"1\",1,1,0,\"\"";
        // The same line without the MP3 tick.
        const QByteArray plain = "#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"1\",0,1,0,\"\"";
        QTest::newRow("encoder notice") << convertToMp3 << true << false << "bladeenc";
        QTest::newRow("no audio devices")
            << plain << false << false << "No audio devices found on your system.";
        // Said on stderr before the window is built.
        QTest::newRow("record refused")
            << plain << false << true << "No audio devices found on your system.";
        // Field eight is 0 here, so no recording starts on open, and the notice shows although the
        // capture would refuse.
        QTest::newRow("attended: encoder notice, no audio server")
            << QByteArray("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"1\",1,0,0,\"\"") << false << true
            << "bladeenc";
    }

    void noMessageWaits() {
        QFETCH(QByteArray, settings);
        QFETCH(bool, audioDevices);
        QFETCH(bool, recordRefused);
        QFETCH(QString, message);
        Run run;
        run.WriteFolder(run.recordings());
        run.WriteSettings(settings);
        // An empty device list brings the "No audio devices" message.
        if (!audioDevices)
            run.levelInput.devices.clear();
        if (recordRefused)
            run.capture.answers[FakeCapture::Call::Start] = CaptureError::NoAudioServer;
        // The text ",1,0,\"" matches only lines whose fields eight and nine are 1 and 0, which
        // start a recording on open. That refusal is warned on stderr, and ignoreMessage both
        // expects the warning and keeps it from the output.
        if (recordRefused && settings.contains(",1,0,\""))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Recording could not start"));
        MainWindow& form = run.Load();
        QVERIFY(!run.dialogs.messages.isEmpty());
        bool found = false;
        for (const FakeDialogs::Message& shown : run.dialogs.messages) {
            // Every message, not only the one sought, must not wait.
            QCOMPARE(shown.wait, Dialogs::Wait::No);
            found = found || shown.text.contains(message);
        }
        QVERIFY2(found, qPrintable(run.dialogs.messages.last().text));
        // Record is enabled when the refused start left the window idle or when nothing started on
        // open; otherwise the recording runs.
        QCOMPARE(Find<QPushButton>(form, "recordButton")->isEnabled(),
                 recordRefused || !settings.contains(",1,0,\""));
    }

    // A termination signal during start-up (here: while it tells of a missing
    // sound system) ends the run instead of showing the window.
    void endingDuringStartUpEndsTheRun() {
        Run run;
        run.levelInput.devices.clear();
        bool ended = false;
        // The first message ends the run, and std::exchange sets the flag so that a later message
        // does not call EndRun again.
        run.dialogs.onMessage = [&] {
            if (!std::exchange(ended, true))
                run.form->EndRun();
        };
        MainWindow& form = run.Load();
        QVERIFY(ended);
        QVERIFY(form.runEnded());
        // The window never shows, and nothing was captured.
        QVERIFY(!form.isVisible());
        QVERIFY(run.capture.calls.isEmpty());
    }

    // Ended while a scheduled recording runs: saved once.
    void endingAScheduledRecordingSavesItOnce() {
        Run run;
        run.WriteFolder(run.recordings());
        // Field eight is 1, so the recording starts during Load.
        run.WriteSettings("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"60\",0,1,0,\"\"");
        MainWindow& form = run.Load();
        form.EndRun();
        // The second EndRun must not save again.
        form.EndRun();
        QCOMPARE(run.capture.savePaths.size(), 1);
        QVERIFY(!form.isVisible());
    }

    // Ended while a long save runs: the window closes once it is done.
    void endingDuringASaveWaitsForIt() {
        Run run;
        run.WriteFolder(run.recordings());
        // holdSaves keeps a save unfinished until FinishSave.
        run.capture.holdSaves = true;
        MainWindow& form = run.Load();
        run.RecordAndStopAt(QTime(21, 47));
        // EndRun during the held save leaves the window open.
        form.EndRun();
        QVERIFY(form.isVisible());
        // Finishing the save lets the run end, and the window closes.
        run.capture.FinishSave();
        QVERIFY(!form.isVisible());
        QCOMPARE(run.capture.savePaths.size(), 1);
    }

    // Sleep is held off while a recording runs, not while it is paused.
    void sleepIsHeldOffWhileRecording() {
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        QVERIFY(!run.sleepInhibitor.held);
        Find<QPushButton>(form, "recordButton")->click();
        QVERIFY(run.sleepInhibitor.held);
        // The hold carries the reason "Recording audio".
        QVERIFY(run.sleepInhibitor.log.contains("hold Recording audio"));
        // Pausing lets sleep go, and resuming holds it again.
        Find<QPushButton>(form, "pauseButton")->click();
        QVERIFY(!run.sleepInhibitor.held);
        Find<QPushButton>(form, "pauseButton")->click();
        QVERIFY(run.sleepInhibitor.held);
        Find<QPushButton>(form, "stopButton")->click();
        QVERIFY(!run.sleepInhibitor.held);
        // A Record that the capture refuses holds nothing.
        run.capture.answers[FakeCapture::Call::Start] = CaptureError::NoAudioServer;
        Find<QPushButton>(form, "recordButton")->click();
        QVERIFY(!run.sleepInhibitor.held);
    }

    // Recordings an earlier run left unsaved are offered in a window of their
    // own: each saved under the usual name, or deleted on the user's word.
    void anAttendedStartOffersUnsavedRecordings() {
        Run run;
        run.WriteFolder(run.recordings());
        // Three recordings are left over from an earlier run.
        run.unsavedRecordings.recordings = {Orphan("/u/a.wav"), Orphan("/u/b.wav"),
                                            Orphan("/u/c.wav")};
        MainWindow& form = run.Load();
        // Start-up asks for leftovers in the recording folder and then in the rescue folder.
        QCOMPARE(run.unsavedRecordings.leftoverFolders,
                 (QStringList{run.recordings(), run.rescue()}));
        QPointer<RecoveryWindow> window = form.recoveryWindow();
        QVERIFY(window);
        // QTRY_VERIFY runs the event loop until the window shows.
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->table->rowCount(), 3);
        // Each row shows the name the recording would get, its start and its length.
        QCOMPARE(window->table->item(0, 0)->text(), kBase + ".wav");
        QCOMPARE(window->table->item(0, 1)->text(), QString("2006-03-14 21:05"));
        QCOMPARE(window->table->item(0, 2)->text(), QString(":05"));

        // Saving row 0 moves a.wav into the recording folder under kBase's name.
        window->table->selectRow(0);
        window->saveButton->click();
        QCOMPARE(run.unsavedRecordings.log,
                 QStringList{"save /u/a.wav to " + run.recordings() + "/" + kBase + ".wav"});
        // a.wav has left the table, so row 0 is now b.wav.
        window->table->selectRow(0);
        // The fake answers no to the question before deleting, so nothing is deleted.
        run.dialogs.answers = {false};
        window->deleteButton->click();
        QCOMPARE(run.unsavedRecordings.log.size(), 1); // not without the user's word
        // With a yes, b.wav is deleted.
        run.dialogs.answers = {true};
        window->deleteButton->click();
        QCOMPARE(run.unsavedRecordings.log.last(), QString("delete /u/b.wav"));
        // Closing the window leaves c.wav neither saved nor deleted.
        window->close();
        QCOMPARE(run.unsavedRecordings.log.size(), 2);
        QCOMPARE(run.unsavedRecordings.recordings.size(), 1); // kept for the next start
        // The QPointer turns null once the window is deleted, and QTRY_VERIFY waits for that.
        QTRY_VERIFY(!window);
    }

    // Nobody is there to ask: they are saved at once, marked as recovered,
    // after the scheduled recording has started; nothing is deleted.
    void anUnattendedStartSavesUnsavedRecordings() {
        Run run;
        run.WriteFolder(run.recordings());
        // Field eight is 1, which makes this a scheduled start with nobody to ask.
        run.WriteSettings("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"60\",0,1,0,\"\"");
        run.unsavedRecordings.recordings = {Orphan("/u/a.wav")};
        MainWindow& form = run.Load();
        // No recovery window is built.
        QVERIFY(!form.recoveryWindow());
        // The leftover is saved under its usual name with "_recovered" added.
        QCOMPARE(run.unsavedRecordings.log, QStringList{"save /u/a.wav to " + run.recordings() +
                                                        "/" + kBase + "_recovered.wav"});
        // The scheduled recording runs, so Record is disabled.
        QVERIFY(!Find<QPushButton>(form, "recordButton")->isEnabled());
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    // The disk filled up: the capture has stopped; what was kept is saved, as
    // after Stop, and the window says so once.
    void aFullDiskStopsAndSavesTheRecording() {
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        Find<QPushButton>(form, "recordButton")->click();
        run.clock.now.setTime(QTime(21, 47));
        // A DiskFull event with what was kept: 61400 ms, the unsaved path and the system's reason.
        CaptureEvent full;
        full.kind = CaptureEvent::Kind::DiskFull;
        // 61400 ms is 61 whole seconds, told as "1:01" in the message.
        full.recordedMs = 61400;
        full.path = "/u/unsaved.wav";
        full.reason = "No space left on device";
        // Report hands the event to the recorder as the capture would.
        run.capture.Report(full);
        QVERIFY(Find<QPushButton>(form, "recordButton")->isEnabled() &&
                !Find<QPushButton>(form, "stopButton")->isEnabled());
        // The kept sound is saved under the usual name, as Stop would have done.
        QCOMPARE(run.capture.savePaths, QStringList{run.recordings() + "/" + kBase + ".wav"});
        QCOMPARE(run.dialogs.messages.size(), 1);
        const QString text = run.dialogs.messages[0].text;
        QVERIFY2(text.contains("No space left on device") && text.contains("1:01") &&
                     text.contains(run.recordings() + "/" + kBase + ".wav"),
                 qPrintable(text));
    }

    // The audio server went away and came back: the gap is not counted, and
    // the status line, not a box, says how long it was.
    void aGapInTheSoundIsNotCounted() {
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        // A five-minute limit keeps the test's ticks well inside it.
        Find<QComboBox>(form, "minutesBox")->setCurrentText("5");
        Find<QPushButton>(form, "recordButton")->click();
        // Ten ticks show ":10".
        for (int i = 0; i < 10; ++i)
            run.Tick();
        CaptureEvent lost;
        lost.kind = CaptureEvent::Kind::ServerLost;
        // While the server is lost, the ticks and a six-second jump of the monotonic clock add
        // nothing to the count.
        run.capture.Report(lost);
        run.Tick();
        run.clock.monotonicMs += 6000;
        run.Tick();
        QCOMPARE(Find<QLabel>(form, "elapsedLabel")->text(), QString(":10"));
        CaptureEvent back;
        back.kind = CaptureEvent::Kind::ServerBack;
        // The server reports the gap as 7000 ms, which the status line shows as ":07".
        back.gapMs = 7000;
        run.capture.Report(back);
        // Counting goes on from ten once the server is back.
        run.Tick();
        QCOMPARE(Find<QLabel>(form, "elapsedLabel")->text(), QString(":11"));
        // The gap is told in the status line only, with no box.
        QVERIFY(run.dialogs.messages.isEmpty());
        const QString status = Find<QLabel>(form, "statusLine")->text();
        QVERIFY2(status.contains(":07"), qPrintable(status));
        Find<QPushButton>(form, "stopButton")->click();
        QCOMPARE(run.capture.savePaths.size(), 1);
    }

    // A folder for unsaved sound that cannot be used is named with the
    // system's reason; the sound system is not blamed.
    void aRefusalNamesItsCause() {
        Run run;
        // Start fails with WriteFailed, and the detail names a path that is not a folder.
        run.capture.answers[FakeCapture::Call::Start] = CaptureError::WriteFailed;
        run.capture.errorDetail =
            "/home/u/.local/share/tandix-audio-recorder/unsaved: Not a directory";
        MainWindow& form = run.Load();
        Find<QPushButton>(form, "recordButton")->click();
        // The message carries the detail and does not mention the sound system.
        QCOMPARE(run.dialogs.messages.size(), 1);
        const QString text = run.dialogs.messages[0].text;
        QVERIFY2(text.contains(run.capture.errorDetail) && !text.contains("sound system"),
                 qPrintable(text));
    }

    // The recording starts before the window is built; the window shows it.
    void scheduledStartRecordsAtOnceAndEndsAfterStop() {
        Run run;
        run.WriteFolder(run.recordings());
        // Field eight at 1 starts the recording in Load, before the window is built, and field six
        // gives a 60-minute limit.
        run.WriteSettings("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"60\",0,1,0,\"\"");
        MainWindow& form = run.Load();
        QVERIFY(form.isVisible());
        // The window shows the running recording, with only Pause and Stop enabled.
        QVERIFY(!Find<QPushButton>(form, "recordButton")->isEnabled() &&
                Find<QPushButton>(form, "pauseButton")->isEnabled() &&
                Find<QPushButton>(form, "stopButton")->isEnabled());
        QCOMPARE(run.capture.formats, QList<AudioFormat>{FormatFor(Quality::CD, true)});
        QCOMPARE(run.recorder->limitMinutes(), std::optional<double>(60));
        run.clock.now.setTime(QTime(21, 47));
        Find<QPushButton>(form, "stopButton")->click();
        QCOMPARE(run.capture.savePaths, QStringList{run.recordings() + "/" + kBase + ".wav"});
        // After Stop, the scheduled run ends and hides the window.
        QVERIFY(!form.isVisible());
    }

    void exitOrCloseWhileRecordingSavesOnce_data() {
        QTest::addColumn<bool>("byExit");
        QTest::addColumn<bool>("paused");
        // The two rows cover Exit with a pause and close without one.
        QTest::newRow("exit while paused") << true << true;
        QTest::newRow("close while recording") << false << false;
    }

    void exitOrCloseWhileRecordingSavesOnce() {
        QFETCH(bool, byExit);
        QFETCH(bool, paused);
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        Find<QPushButton>(form, "recordButton")->click();
        if (paused)
            Find<QPushButton>(form, "pauseButton")->click();
        if (byExit)
            Find<QAction>(form, "exitAction")->trigger();
        else
            form.close();
        // Either way out saves the running recording exactly once and hides the window.
        QCOMPARE(run.capture.savePaths.size(), 1);
        QVERIFY(!form.isVisible());
    }

    void exitWhileIdleTouchesNothing() {
        Run run;
        MainWindow& form = run.Load();
        Find<QAction>(form, "exitAction")->trigger();
        // Exit with nothing recorded makes no capture call.
        QVERIFY(run.capture.calls.isEmpty());
        QVERIFY(!form.isVisible());
    }

    void menuItemsDoNothingWhileTheirButtonIsDisabled() {
        using Call = FakeCapture::Call;
        Run run;
        MainWindow& form = run.Load();
        // Before Record, the Pause and Stop menu items make no capture call.
        Find<QAction>(form, "pauseAction")->trigger();
        Find<QAction>(form, "stopAction")->trigger();
        QVERIFY(run.capture.calls.isEmpty());
        Find<QAction>(form, "recordAction")->trigger();
        // A second Record while recording starts nothing more.
        Find<QAction>(form, "recordAction")->trigger();
        QCOMPARE(run.capture.calls, (QList<Call>{Call::Open, Call::Start}));
        Find<QAction>(form, "pauseAction")->trigger();
        QCOMPARE(run.capture.calls.last(), Call::Pause);
        // Stop ends with a Save.
        Find<QAction>(form, "stopAction")->trigger();
        QCOMPARE(run.capture.calls.last(), Call::Save);
    }

    // While a save copies, Record waits: the window shows the notice with the
    // progress and offers Record again once the save is done.
    void aLongSaveShowsItsProgressAndHoldsRecordBack() {
        Run run;
        run.WriteFolder(run.recordings());
        run.capture.holdSaves = true;
        MainWindow& form = run.Load();
        SavingNotice* notice = nullptr;
        // Takes the first SavingNotice among the top-level widgets; it exists before any save.
        for (QWidget* window : QApplication::topLevelWidgets())
            notice = notice ? notice : qobject_cast<SavingNotice*>(window);
        QVERIFY(notice);
        // Its progress bar stays hidden until progress is reported.
        QVERIFY(notice->progress->isHidden());
        run.RecordAndStopAt(QTime(21, 47));
        QVERIFY(notice->isVisible());
        // Progress 40 shows the bar at 40.
        run.capture.Progress(40);
        QVERIFY(!notice->progress->isHidden());
        QCOMPARE(notice->progress->value(), 40);
        // During the save, Record, its menu item and Stop are all disabled.
        QVERIFY(!Find<QPushButton>(form, "recordButton")->isEnabled() &&
                !Find<QAction>(form, "recordAction")->isEnabled() &&
                !Find<QPushButton>(form, "stopButton")->isEnabled());
        // Triggering the disabled Record action opens no second capture.
        Find<QAction>(form, "recordAction")->trigger();
        QCOMPARE(run.capture.calls.count(FakeCapture::Call::Open), 1);
        // When the save finishes, the notice hides, its bar is hidden again and Record comes back.
        run.capture.FinishSave();
        QVERIFY(!notice->isVisible());
        QVERIFY(notice->progress->isHidden());
        QVERIFY(Find<QPushButton>(form, "recordButton")->isEnabled());
    }

    void closingDuringASaveClosesOnceItIsDone() {
        Run run;
        run.WriteFolder(run.recordings());
        run.capture.holdSaves = true;
        MainWindow& form = run.Load();
        run.RecordAndStopAt(QTime(21, 47));
        // close() during the held save leaves the window visible.
        form.close();
        QVERIFY(form.isVisible());
        // Once the save finishes, the waiting close goes through.
        run.capture.FinishSave();
        QCOMPARE(run.capture.savePaths.size(), 1);
        QVERIFY(!form.isVisible());
    }

    // A recording whose folder cannot take it goes to the rescue folder, and
    // the user is told where.
    void aFailedSaveGoesToTheRescueFolder_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<bool>("scheduled");
        // A null folder writes no folder file, so no folder is chosen.
        QTest::newRow("no folder chosen") << QString() << false << false;
        // The folder file names a folder that was never made, and saving there answers CannotSave.
        QTest::newRow("folder missing") << "missing" << false << false;
        // The recording folder exists, but its save fails with WriteFailed.
        QTest::newRow("disk full") << "recordings" << true << false;
        // The same full disk, with field eight at 1 for a scheduled run.
        QTest::newRow("disk full, scheduled") << "recordings" << true << true;
    }

    void aFailedSaveGoesToTheRescueFolder() {
        QFETCH(QString, folder);
        QFETCH(bool, diskFull);
        QFETCH(bool, scheduled);
        Run run;
        // isEmpty also covers the null row, which writes no folder file.
        if (!folder.isEmpty())
            run.WriteFolder(run.dir.filePath(folder));
        if (diskFull)
            run.capture.saveAnswers[run.recordings()] = CaptureError::WriteFailed;
        if (folder == "missing")
            run.capture.saveAnswers[run.dir.filePath(folder)] = CaptureError::CannotSave;
        run.WriteSettings(QByteArray("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"60\",0,") +
                          (scheduled ? "1" : "0") + ",0,\"\"");
        MainWindow& form = run.Load();
        // A scheduled run is already recording after Load; otherwise Record is clicked.
        if (!scheduled)
            Find<QPushButton>(form, "recordButton")->click();
        run.clock.now.setTime(QTime(21, 47));
        Find<QPushButton>(form, "stopButton")->click();

        // The last save attempt went to the rescue folder under the usual name.
        QCOMPARE(run.capture.savePaths.last(), run.rescue() + "/" + kBase + ".wav");
        // With no folder chosen, an empty folder plus "/" would give a path in the root, and no
        // attempt may go there.
        for (const QString& save : run.capture.savePaths)
            QVERIFY2(!save.startsWith("/" + kBase), "nothing is written to the root folder");
        QVERIFY(QFile::exists(run.rescue() + "/" + kBase + ".wav"));
        QCOMPARE(run.dialogs.messages.size(), 1);
        // One message names the rescue path.
        QVERIFY(run.dialogs.messages[0].text.contains(run.rescue() + "/" + kBase + ".wav"));
        QCOMPARE(run.dialogs.messages[0].title, QString("Tandix Audio Recorder"));
        // An attended window stays visible, while a scheduled run ends after its save.
        QCOMPARE(form.isVisible(), !scheduled);
    }

    void settingsSurviveARestart_data() {
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("stereo");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<int>(
            "boxes"); // bit 0: convertToMp3Box, bit 1: recordOnOpenBox, bit 2: streamOnOpenBox
        QTest::addColumn<QString>("address");
        // Minutes and addresses cycle with the row number, and an address with a comma and blanks
        // checks the settings quoting.
        const QStringList minutes{"1", "45", "240", "1000"};
        const QStringList addresses{"", "http://radio.example:8000/live.mp3",
                                    "C:/My Music, old/a b.mp3"};
        int row = 0;
        // Boxes step by 2 except with CD, so the MP3 bit is set only with CD, where the box shows.
        // That gives 2×4 rows each for Telephone and Radio and 2×8 for CD, 32 rows in all.
        for (int quality = 0; quality < 3; ++quality)
            for (bool stereo : {false, true})
                for (int boxes = 0; boxes < 8; boxes += (quality == 2 ? 1 : 2), ++row)
                    QTest::addRow("%d", row) << quality << stereo << minutes[row % minutes.size()]
                                             << boxes << addresses[row % addresses.size()];
    }

    void settingsSurviveARestart() {
        QFETCH(int, quality);
        QFETCH(bool, stereo);
        QFETCH(QString, minutes);
        QFETCH(int, boxes);
        QFETCH(QString, address);
        Run run;
        // With the encoder installed, a tick in the MP3 box stays.
        run.InstallEncoder();
        {
            // The first window lives only in this block, since the next Load replaces it.
            MainWindow& form = run.Load();
            Find<QCheckBox>(form, "convertToMp3Box")->setChecked(boxes & 1);

            Find<QComboBox>(form, "addressBox")->setEditText(address);
            QList<QRadioButton*>{Find<QRadioButton>(form, "telephoneOption"),
                                 Find<QRadioButton>(form, "radioOption"),
                                 Find<QRadioButton>(form, "cdOption")}[quality]
                ->click();
            (stereo ? Find<QRadioButton>(form, "stereoOption")
                    : Find<QRadioButton>(form, "monoOption"))
                ->click();
            Find<QComboBox>(form, "minutesBox")->setCurrentText(minutes);
            Find<QCheckBox>(form, "recordOnOpenBox")->setChecked(boxes & 2);
            Find<QCheckBox>(form, "streamOnOpenBox")->setChecked(boxes & 4);
            // With bits 1 and 2 clear, the two setChecked(false) calls above changed nothing. Two
            // clicks therefore toggle the stream box there and back, so a save follows the last
            // change and the box ends unchecked.
            if (!(boxes & 6))
                Find<QCheckBox>(form, "streamOnOpenBox")->click(),
                    Find<QCheckBox>(form, "streamOnOpenBox")
                        ->click(); // a save after the last change
        }
        // The bytes written by the first window, kept for comparison after the restart.
        const QByteArray saved = run.Settings();
        MainWindow& form = run.Load();
        QCOMPARE(QList<QRadioButton*>({Find<QRadioButton>(form, "telephoneOption"),
                                       Find<QRadioButton>(form, "radioOption"),
                                       Find<QRadioButton>(form, "cdOption")})[quality]
                     ->isChecked(),
                 true);
        // Exactly one quality option is on after the restart.
        QCOMPARE(Find<QRadioButton>(form, "telephoneOption")->isChecked() +
                     Find<QRadioButton>(form, "radioOption")->isChecked() +
                     Find<QRadioButton>(form, "cdOption")->isChecked(),
                 1);
        QCOMPARE(Find<QRadioButton>(form, "monoOption")->isChecked(), !stereo);
        QCOMPARE(Find<QRadioButton>(form, "stereoOption")->isChecked(), stereo);
        QCOMPARE(Find<QComboBox>(form, "minutesBox")->currentText(), minutes);
        QCOMPARE(Find<QCheckBox>(form, "convertToMp3Box")->isChecked(), bool(boxes & 1));
        // The MP3 box shows only with CD.
        QCOMPARE(Find<QCheckBox>(form, "convertToMp3Box")->isVisible(), quality == 2);
        QCOMPARE(Find<QCheckBox>(form, "recordOnOpenBox")->isChecked(), bool(boxes & 2));
        QCOMPARE(Find<QCheckBox>(form, "streamOnOpenBox")->isChecked(), bool(boxes & 4));
        QCOMPARE(Find<QComboBox>(form, "addressBox")->currentText(), address);
        QCOMPARE(run.Settings(), saved); // restoring writes back the same values
    }

    void settingsFileIsWrittenExactly() {
        Run run;
        MainWindow& form = run.Load();
        Find<QRadioButton>(form, "cdOption")->click();
        Find<QRadioButton>(form, "stereoOption")->click();
        Find<QComboBox>(form, "minutesBox")->setCurrentText("60");
        // Ten fields: the five options as #TRUE# or #FALSE#, the minutes quoted, the three boxes
        // as 0 or 1 and the address quoted, then CR LF.
        QCOMPARE(run.Settings(),
                 QByteArray("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"60\",0,0,0,\"\"\r\n"));
    }

    void handEditedFieldsAreReadAsBefore_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("mono");
        QTest::addColumn<bool>("stereo");
        QTest::addColumn<int>("minutesIndex");
        // Both channel fields at -1 show stereo, and minutes "5" select index 5, since index 0 is
        // "no limit".
        QTest::newRow("-1 in fields 4 and 5")
            << QByteArray("#FALSE#,#FALSE#,#TRUE#,-1,-1,\"5\",0,0,0,\"\"") << false << true << 5;
        // A quoted "True" in field four reads as mono, and 0 in field five as not stereo.
        QTest::newRow("quoted True")
            << QByteArray("#FALSE#,#FALSE#,#TRUE#,\"True\",0,\"7\",0,0,0,\"\"") << true << false
            << 7;
        // "7.5" is not an entry of the list, so the box falls back to index 0, no limit.
        QTest::newRow("minutes not in the list")
            << QByteArray("#FALSE#,#FALSE#,#TRUE#,#TRUE#,#FALSE#,\"7.5\",0,0,0,\"\"") << true
            << false << 0; // no limit
    }

    void handEditedFieldsAreReadAsBefore() {
        QFETCH(QByteArray, line);
        QFETCH(bool, mono);
        QFETCH(bool, stereo);
        QFETCH(int, minutesIndex);
        Run run;
        run.WriteSettings(line);
        MainWindow& form = run.Load();
        QCOMPARE(Find<QRadioButton>(form, "monoOption")->isChecked(), mono);
        QCOMPARE(Find<QRadioButton>(form, "stereoOption")->isChecked(), stereo);
        QCOMPARE(Find<QComboBox>(form, "minutesBox")->currentIndex(), minutesIndex);
    }

    void unusableBoxStatesLeaveTheBoxAlone() {
        Run run;
        // Fields seven to nine hold 7, "x" and 2. The first two leave their boxes unchecked, while
        // 2 is the value of Qt::PartiallyChecked and the stream box takes it.
        run.WriteSettings("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"\",7,\"x\",2,\"\"");
        MainWindow& form = run.Load();
        QCOMPARE(Find<QCheckBox>(form, "convertToMp3Box")->checkState(), Qt::Unchecked);
        QCOMPARE(Find<QCheckBox>(form, "recordOnOpenBox")->checkState(), Qt::Unchecked);
        QCOMPARE(Find<QCheckBox>(form, "streamOnOpenBox")->checkState(), Qt::PartiallyChecked);
    }

    void chosenFolderIsKeptForTheNextStart() {
        Run run;
        MainWindow& form = run.Load();
        // A folder name with a comma and a blank checks that it is stored as one quoted field.
        const QString folder = run.dir.filePath("My Music, 2006");
        // The fake desktop hands this path to the folder dialog.
        run.desktop.answers << folder;
        Find<QPushButton>(form, "chooseFolderButton")->click();
        QCOMPARE(run.desktop.titles, QStringList{"Select a folder"});
        QCOMPARE(form.recordingFolder(), folder);
        QCOMPARE(Find<QLineEdit>(form, "folderEdit")->text(), folder);
        QFile file(run.dir.filePath("program/tndixrec2.tdx"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The folder file holds the path in the local 8-bit encoding, quoted and ended with CR LF.
        QCOMPARE(file.readAll(), "\"" + folder.toLocal8Bit() + "\"\r\n");
        QVERIFY(!QFile::exists(run.settingsPath())); // the main settings do not hold the folder
        // Choosing a folder opens no capture.
        QVERIFY(run.capture.calls.isEmpty());

        // A fresh start reads the folder file back into the field.
        QCOMPARE(Find<QLineEdit>(run.Load(), "folderEdit")->text(), folder);
    }

    void cancellingTheFolderChoiceChangesNothing_data() {
        QTest::addColumn<QString>("earlier");
        QTest::newRow("no folder before") << QString();
        QTest::newRow("a folder before") << "/home/user/Recordings";
    }

    void cancellingTheFolderChoiceChangesNothing() {
        QFETCH(QString, earlier);
        Run run;
        if (!earlier.isEmpty())
            run.WriteFolder(earlier);
        MainWindow& form = run.Load();
        // No answer is queued on the fake desktop, so the folder dialog is cancelled.
        Find<QPushButton>(form, "chooseFolderButton")->click();
        QCOMPARE(run.desktop.titles.size(), 1);
        QCOMPARE(form.recordingFolder(), earlier);
        QCOMPARE(Find<QLineEdit>(form, "folderEdit")->text(), earlier);
        // The folder file exists only when one was written before, since cancelling creates none.
        QCOMPARE(QFile::exists(run.dir.filePath("program/tndixrec2.tdx")), !earlier.isEmpty());
        // A restart shows the same earlier folder.
        QCOMPARE(run.Load().recordingFolder(), earlier);
    }

    void recordingFolderIsShownFromTheFolderFile() {
        Run run;
        run.WriteFolder("/home/user/My Music, 2006");
        MainWindow& form = run.Load();
        QCOMPARE(form.recordingFolder(), QString("/home/user/My Music, 2006"));
        QCOMPARE(Find<QLineEdit>(form, "folderEdit")->text(), QString("/home/user/My Music, 2006"));
        // The folder is shown read-only, so the button is the way to change it.
        QVERIFY(Find<QLineEdit>(form, "folderEdit")->isReadOnly());
    }

    // A file format and its setting go to the recorder and into the choices'
    // own file; the older settings files keep their bytes; the next start
    // shows and records the same.
    void theFileFormatReachesTheRecorderTheFileAndTheNextStart_data() {
        QTest::addColumn<QString>("format"); // as the list shows it
        QTest::addColumn<QString>("usual");  // the setting shown once the format is picked
        QTest::addColumn<QString>("level");  // the setting picked then
        QTest::addColumn<int>("fileFormat");
        QTest::addColumn<int>("fileLevel");
        QTest::addColumn<QByteArray>("lines"); // the first lines of its group in recording.conf
        QTest::addColumn<QString>("status");
        // Opus starts at 96 kbit/s, so the level picked equals the usual one.
        QTest::newRow("Opus at its usual bitrate")
            << "Opus"
            << "96 kbit/s"
            << "96 kbit/s" << int(FileFormat::Opus) << 96 << QByteArray("format=opus\nlevel=96\n")
            << "Recording CD stereo as Opus 96 kbit/s from the default input";
        QTest::newRow("Opus 160")
            << "Opus"
            << "96 kbit/s"
            << "160 kbit/s" << int(FileFormat::Opus) << 160
            << QByteArray("format=opus\nlevel=160\n")
            << "Recording CD stereo as Opus 160 kbit/s from the default input";
        QTest::newRow("MP3 320") << "MP3"
                                 << "192 kbit/s"
                                 << "320 kbit/s" << int(FileFormat::Mp3) << 320
                                 << QByteArray("format=mp3\nlevel=320\n")
                                 << "Recording CD stereo as MP3 320 kbit/s from the default input";
        QTest::newRow("Ogg Vorbis quality 8")
            << "Ogg Vorbis"
            << "quality 5"
            << "quality 8" << int(FileFormat::Vorbis) << 8 << QByteArray("format=vorbis\nlevel=8\n")
            << "Recording CD stereo as Ogg Vorbis quality 8 from the default input";
        // FLAC's status line leaves the compression level out.
        QTest::newRow("FLAC compression 0")
            << "FLAC"
            << "compression 5"
            << "compression 0" << int(FileFormat::Flac) << 0 << QByteArray("format=flac\nlevel=0\n")
            << "Recording CD stereo as FLAC from the default input";
        // Back to WAV: as recordings have always been described.
        QTest::newRow("WAV") << "WAV"
                             << "uncompressed"
                             << "uncompressed" << int(FileFormat::Wav) << 0
                             << QByteArray("format=wav\nmono-16-bit=false\n")
                             << "Recording CD stereo from the default input";
    }

    void theFileFormatReachesTheRecorderTheFileAndTheNextStart() {
        QFETCH(QString, format);
        QFETCH(QString, usual);
        QFETCH(QString, level);
        QFETCH(int, fileFormat);
        QFETCH(int, fileLevel);
        QFETCH(QByteArray, lines);
        QFETCH(QString, status);
        // The Encoding the recorder must receive, built from the row.
        const Encoding chosen{FileFormat(fileFormat), fileLevel};
        Run run;
        run.InstallEncoder();
        run.WriteFolder(run.recordings());
        // The main settings hold CD stereo, so the status reads "CD stereo".
        run.WriteSettings("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"\",0,0,0,\"\"");
        // The older settings files, whose bytes must stay the same while the format is picked.
        const QStringList older{"tndixrec.tdx", "tndixrec2.tdx", "tndixrec3.tdx", "tndixrec4.tdx",
                                "tandixURL.tdx"};
        // These three are written so that every older file has known bytes; the main settings and
        // folder files already exist.
        run.WriteFile(run.dir.filePath("program/tndixrec3.tdx"), "\"bladeenc -quit\"\r\n");
        run.WriteFile(run.dir.filePath("program/tndixrec4.tdx"), "\"\"\r\n");
        run.WriteFile(run.dir.filePath("program/tandixURL.tdx"), "\"http://a.example/\"\r\n");
        QMap<QString, QByteArray> bytes;
        for (const QString& name : older)
            bytes[name] = Run::Read(run.dir.filePath("program/" + name));
        // Compares each older file with the bytes read before Load.
        auto olderKeepTheirBytes = [&] {
            for (const QString& name : older)
                QVERIFY2(Run::Read(run.dir.filePath("program/" + name)) == bytes[name],
                         qPrintable(name));
        };

        MainWindow& form = run.Load();
        QComboBox* formatBox = Find<QComboBox>(form, "formatBox");
        QComboBox* levelBox = Find<QComboBox>(form, "levelBox");
        // WAV is shown at first, and WAV has no level to pick.
        QCOMPARE(formatBox->currentText(), QString("WAV"));
        QVERIFY(!levelBox->isEnabled());
        // Choose steps down from the first entry, each step a pick. Going through MP3 first means
        // the format under test is reached from another format, so its level box shows the usual
        // setting.
        Choose(formatBox, "MP3"); // from another format, the new one starts at its usual setting
        Choose(formatBox, format);
        QCOMPARE(levelBox->currentText(), usual);
        QCOMPARE(levelBox->isEnabled(), chosen.format != FileFormat::Wav);
        if (levelBox->isEnabled())
            Choose(levelBox, level);
        // recording.conf begins with its [recording] group and then the row's lines.
        QVERIFY2(run.Choices().startsWith("[recording]\n" + lines), run.Choices().constData());
        olderKeepTheirBytes();
        // The encoder converts only WAV files.
        QCOMPARE(Find<QCheckBox>(form, "convertToMp3Box")->isVisible(),
                 chosen.format == FileFormat::Wav);

        Find<QPushButton>(form, "recordButton")->click();
        // The recorder takes the chosen encoding and still the CD stereo format.
        QCOMPARE(run.recorder->encoding(), chosen);
        QCOMPARE(run.recorder->format(), FormatFor(Quality::CD, true));
        // Opus takes the rate of its own nearest CD quality.
        QCOMPARE(run.capture.formats.value(0).samplesPerSecond,
                 chosen.format == FileFormat::Opus ? 48000 : 44100);
        QCOMPARE(Find<QLabel>(form, "statusLine")->text(), status);
        Find<QPushButton>(form, "stopButton")->click();

        // The next start shows the same format and level, records with them and still leaves the
        // older files alone.
        MainWindow& next = run.Load();
        QCOMPARE(Find<QComboBox>(next, "formatBox")->currentText(), format);
        QCOMPARE(Find<QComboBox>(next, "levelBox")->currentText(), level);
        Find<QPushButton>(next, "recordButton")->click();
        QCOMPARE(run.recorder->encoding(), chosen);
        olderKeepTheirBytes();
    }

    // "Mono 16-bit" is "Mono" in the main settings file and 16 bits in the
    // choices' file; going back to "Mono" records 8 bits again.
    void mono16RecordsSixteenBitMono_data() {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QByteArray>("options"); // fields 1 to 5 of the main settings file
        QTest::addColumn<int>("rate");
        QTest::newRow("Telephone")
            << "telephoneOption" << QByteArray("#TRUE#,#FALSE#,#FALSE#,#TRUE#,#FALSE#") << 11025;
        QTest::newRow("Radio") << "radioOption"
                               << QByteArray("#FALSE#,#TRUE#,#FALSE#,#TRUE#,#FALSE#") << 22050;
        QTest::newRow("CD") << "cdOption" << QByteArray("#FALSE#,#FALSE#,#TRUE#,#TRUE#,#FALSE#")
                            << 44100;
    }

    void mono16RecordsSixteenBitMono() {
        QFETCH(QString, quality);
        QFETCH(QByteArray, options);
        QFETCH(int, rate);
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        // qPrintable gives Find the char pointer it takes.
        Find<QRadioButton>(form, qPrintable(quality))->click();
        Find<QRadioButton>(form, "mono16Option")->click();
        // Mono 16-bit is written to the main file as plain mono, with field four #TRUE# and field
        // five #FALSE#.
        const QByteArray mainLine = options + ",\"\",0,0,0,\"\"\r\n";
        QCOMPARE(run.Settings(), mainLine);
        // The 16 bits live only in recording.conf.
        QVERIFY(run.Choices().contains("\nmono-16-bit=true\n"));
        Find<QPushButton>(form, "recordButton")->click();
        // The recording is mono at the quality's rate with 16 bits.
        QCOMPARE(run.capture.formats.last(), (AudioFormat{rate, 1, 16}));
        QVERIFY(Find<QLabel>(form, "statusLine")->text().contains(" mono 16-bit from "));
        Find<QPushButton>(form, "stopButton")->click();

        MainWindow& next = run.Load();
        // The next start shows Mono 16-bit, not Mono.
        QVERIFY(Find<QRadioButton>(next, "mono16Option")->isChecked());
        QVERIFY(!Find<QRadioButton>(next, "monoOption")->isChecked());
        // Going back to Mono leaves the main line the same and turns the flag off.
        Find<QRadioButton>(next, "monoOption")->click();
        QCOMPARE(run.Settings(), mainLine); // "Mono" either way
        QVERIFY(run.Choices().contains("\nmono-16-bit=false\n"));
        Find<QPushButton>(next, "recordButton")->click();
        // Mono then records 8 bits again.
        QCOMPARE(run.capture.formats.last(), (AudioFormat{rate, 1, 8}));
    }

    // The main file says mono or stereo; 16 bits count only for mono.
    void theChannelsComeFromBothFiles_data() {
        QTest::addColumn<QByteArray>("channels"); // fields 4 and 5 of the main settings file
        QTest::addColumn<bool>("mono16");         // in recording.conf
        QTest::addColumn<QString>("shown");
        QTest::addColumn<AudioFormat>("format");
        // Mono in the main file, with the flag set, gives 16-bit mono.
        QTest::newRow("mono, 16-bit")
            << QByteArray("#TRUE#,#FALSE#") << true << "mono16Option" << AudioFormat{44100, 1, 16};
        QTest::newRow("mono, 8-bit")
            << QByteArray("#TRUE#,#FALSE#") << false << "monoOption" << AudioFormat{44100, 1, 8};
        // Stereo ignores the flag, and so do lines with neither channel field set or with both
        // set.
        QTest::newRow("stereo") << QByteArray("#FALSE#,#TRUE#") << true << "stereoOption"
                                << AudioFormat{44100, 2, 16};
        QTest::newRow("no channels")
            << QByteArray("#FALSE#,#FALSE#") << true << "stereoOption" << AudioFormat{44100, 2, 16};
        QTest::newRow("both: stereo")
            << QByteArray("#TRUE#,#TRUE#") << true << "stereoOption" << AudioFormat{44100, 2, 16};
    }

    void theChannelsComeFromBothFiles() {
        QFETCH(QByteArray, channels);
        QFETCH(bool, mono16);
        QFETCH(QString, shown);
        QFETCH(AudioFormat, format);
        Run run;
        // Builds the main line from CD and the row's channel fields.
        run.WriteSettings("#FALSE#,#FALSE#,#TRUE#," + channels + ",\"\",0,0,0,\"\"");
        // recording.conf holds only the mono-16-bit line.
        run.WriteFile(run.choicesPath(), mono16 ? "mono-16-bit=true\n" : "mono-16-bit=false\n");
        const QByteArray choices = run.Choices();
        MainWindow& form = run.Load();
        for (const char* option : {"monoOption", "mono16Option", "stereoOption"})
            QCOMPARE(Find<QRadioButton>(form, option)->isChecked(), shown == option);
        Find<QPushButton>(form, "recordButton")->click();
        QCOMPARE(run.capture.formats, QList<AudioFormat>{format});
        QCOMPARE(run.Choices(), choices); // start-up writes nothing there
    }

    // What the sound activation window sets goes to the recorder, into the
    // choices' file, and back into the window at the next start.
    void theSoundRulesReachTheRecorderTheFileAndTheNextStart_data() {
        QTest::addColumn<QStringList>("steps"); // "box" clicks it, "box=n" enters n
        QTest::addColumn<QByteArray>("lines");  // in recording.conf, in this order
        QTest::addColumn<bool>("onSound");
        QTest::addColumn<double>("thresholdDb");
        QTest::addColumn<double>("stopSeconds"); // 0: no stop
        QTest::addColumn<bool>("waitAgain");
        QTest::addColumn<int>("split");
        QTest::addColumn<double>("amount");
        // Ticking on sound and entering -52 writes the threshold and wait-again as false.
        QTest::newRow("on sound at -52 dBFS")
            << QStringList{"onSoundBox", "thresholdBox=-52"}
            << QByteArray("start-on-sound=true\nthreshold-db=-52\nwait-for-sound-again=false\n")
            << true << -52.0 << 0.0 << false << int(SplitRule::Kind::None) << 0.0;
        // Stop after 15 s, with the threshold left at -40 and wait again ticked.
        QTest::newRow("stop after 15 s and wait again")
            << QStringList{"onSoundBox", "stopOnSilenceBox", "stopSecondsBox=15", "waitAgainBox"}
            << QByteArray("stop-after-silence-seconds=15\nthreshold-db=-40\n"
                          "wait-for-sound-again=true\n")
            << true << -40.0 << 15.0 << true << int(SplitRule::Kind::None) << 0.0;
        // Ticking and then unticking on sound gives no activation, even though a threshold was
        // entered.
        QTest::newRow("on sound taken back")
            << QStringList{"onSoundBox", "thresholdBox=-60", "onSoundBox"}
            << QByteArray("split=none\nsplit-station-by-title=true\nstart-on-sound=false\n")
            << false << 0.0 << 0.0 << false << int(SplitRule::Kind::None) << 0.0;
        QTest::newRow("every 20 minutes")
            << QStringList{"minutesSplitOption", "partMinutesBox=20"}
            << QByteArray("split=minutes\nsplit-amount=20\n") << false << 0.0 << 0.0 << false
            << int(SplitRule::Kind::Minutes) << 20.0;
        QTest::newRow("every 700 MB")
            << QStringList{"megabytesSplitOption", "partMegabytesBox=700"}
            << QByteArray("split=megabytes\nsplit-amount=700\n") << false << 0.0 << 0.0 << false
            << int(SplitRule::Kind::Megabytes) << 700.0;
        // A split at each 4-second silence, with on sound at the -40 threshold.
        QTest::newRow("at each silence of 4 s, on sound")
            << QStringList{"silenceSplitOption", "partSilenceBox=4", "onSoundBox"}
            << QByteArray("split=silence\nsplit-amount=4\n") << true << -40.0 << 0.0 << false
            << int(SplitRule::Kind::Silence) << 4.0;
        QTest::newRow("a station in one file")
            << QStringList{"stationByTitleBox"}
            << QByteArray("split=none\nsplit-station-by-title=false\n") << false << 0.0 << 0.0
            << false << int(SplitRule::Kind::None) << 0.0;
        // Choosing minutes and then Never gives no split.
        QTest::newRow("a split taken back")
            << QStringList{"minutesSplitOption", "partMinutesBox=20", "neverSplitOption"}
            << QByteArray("split=none\n") << false << 0.0 << 0.0 << false
            << int(SplitRule::Kind::None) << 0.0;
    }

    void theSoundRulesReachTheRecorderTheFileAndTheNextStart() {
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, lines);
        QFETCH(bool, onSound);
        QFETCH(double, thresholdDb);
        QFETCH(double, stopSeconds);
        QFETCH(bool, waitAgain);
        QFETCH(int, split);
        QFETCH(double, amount);
        std::optional<SoundActivation> activation;
        // The expected activation exists only when on sound is ticked, and a zero stopSeconds
        // means no stop, written as nullopt.
        if (onSound)
            activation = SoundActivation{
                thresholdDb, stopSeconds > 0 ? std::optional(stopSeconds) : std::nullopt,
                waitAgain};
        const SplitRule rule{SplitRule::Kind(split), amount};
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        Find<QAction>(form, "soundRulesAction")->trigger(); // returns at once: nothing waits
        // The window is a child of the main window, found by its object name.
        auto* window = form.findChild<QDialog*>("soundRulesWindow");
        QVERIFY(window && window->isVisible());
        for (const QString& step : steps) {
            // A step "name=n" splits into the control's name and the value to set.
            const QStringList named = step.split('=');
            QWidget* control = window->findChild<QWidget*>(named[0]);
            // Each control must exist and be enabled at its step, so the row's order also checks
            // which controls can be used when.
            QVERIFY2(control && control->isEnabled(), qPrintable(step));
            // A spin box gets its value set directly. Any other control is clicked at x 4 and half
            // its height, near its left edge rather than the centre, since a check box or radio
            // button toggles only when its indicator or text is hit.
            if (named.size() == 2)
                qobject_cast<QSpinBox*>(control)->setValue(named[1].toInt());
            else
                QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
        }
        // The written lines appear together and in order.
        QVERIFY2(run.Choices().contains(lines), run.Choices().constData());
        window->close();
        Find<QPushButton>(form, "recordButton")->click();
        // The recorder's activation and split match the row's expected values.
        QCOMPARE(run.recorder->activation(), activation);
        QCOMPARE(run.recorder->split(), rule);
        Find<QPushButton>(form, "stopButton")->click();

        // After a restart, Record gets the same rules from recording.conf.
        MainWindow& next = run.Load();
        Find<QPushButton>(next, "recordButton")->click();
        QCOMPARE(run.recorder->activation(), activation);
        QCOMPARE(run.recorder->split(), rule);
    }

    // Record this Station records the address in the box as it is broadcast,
    // split as the settings say, and locks what does not apply to it; Record
    // afterwards records the input again.
    void recordThisStationRecordsTheAddressInTheBox() {
        Run run;
        run.WriteFolder(run.recordings());
        // The choices give FLAC and no split by title, which is the second field of the expected
        // StationSource.
        run.WriteFile(run.choicesPath(), "format=flac\nsplit-station-by-title=false\n");
        MainWindow& form = run.Load();
        auto* station = Find<QPushButton>(form, "recordStationButton");
        // With an empty address nothing records, and the stream label asks for one.
        station->click(); // nothing to record yet
        QCOMPARE(run.recorder->state(), RecorderState::Idle);
        QVERIFY(Find<QLabel>(form, "streamStatusLabel")->text().startsWith("Type or choose"));

        Find<QComboBox>(form, "addressBox")->setEditText(" radio.example/live ");
        // The menu action does what the button does.
        Find<QAction>(form, "recordStationAction")->trigger();
        QCOMPARE(run.recorder->state(), RecorderState::Recording);
        QCOMPARE(run.capture.plans.value(0).station,
                 (StationSource{"http://radio.example/live", false}));
        QCOMPARE(Find<QLabel>(form, "statusLine")->text(),
                 QString("Recording the station http://radio.example/live as it is broadcast"));
        // While the station records, both record buttons and the format panel are locked.
        QVERIFY(!station->isEnabled());
        QVERIFY(!Find<QPushButton>(form, "recordButton")->isEnabled());
        QVERIFY(!Find<QWidget>(form, "formatPanel")->isEnabled());
        // The station keeps its own format: none of the window's applies.
        QCOMPARE(Find<QComboBox>(form, "formatBox")->currentIndex(), -1);
        QCOMPARE(Find<QComboBox>(form, "levelBox")->currentText(), QString("the station's own"));
        // No quality option is checked either.
        QVERIFY(!Find<QRadioButton>(form, "cdOption")->isChecked());
        Find<QPushButton>(form, "stopButton")->click();
        // After Stop, the button, FLAC and the CD option return.
        QVERIFY(station->isEnabled());
        QCOMPARE(Find<QComboBox>(form, "formatBox")->currentText(), QString("FLAC"));
        QVERIFY(Find<QRadioButton>(form, "cdOption")->isChecked());

        Find<QPushButton>(form, "recordButton")->click();
        // Record after that plans no station.
        QVERIFY(!run.capture.plans.value(1).station);
        Find<QPushButton>(form, "stopButton")->click();
    }

    // "Start recording when Audio Recorder opens" records in the chosen file
    // format and channels before the window shows, and the window shows them.
    void aStartOnOpenRecordsTheChosenFileFormat() {
        Run run;
        run.WriteFolder(run.recordings());
        // Field four is mono, and field eight at 1 starts recording on open.
        run.WriteSettings("#FALSE#,#FALSE#,#TRUE#,#TRUE#,#FALSE#,\"\",0,1,0,\"\"");
        // recording.conf asks for Opus at 64 kbit/s, mono 16-bit and a part every 30 minutes.
        run.WriteFile(run.choicesPath(), "format=opus\nlevel=64\nmono-16-bit=true\n"
                                         "split=minutes\nsplit-amount=30\n");
        MainWindow& form = run.Load();
        QCOMPARE(run.recorder->state(), RecorderState::Recording);
        // Opus captures at 48000 Hz in 16-bit mono.
        QCOMPARE(run.capture.formats, QList<AudioFormat>{(AudioFormat{48000, 1, 16})});
        QCOMPARE(run.recorder->encoding(), (Encoding{FileFormat::Opus, 64}));
        QCOMPARE(run.recorder->split(), (SplitRule{SplitRule::Kind::Minutes, 30}));
        // The status line gives the quality, channels, format and level.
        QCOMPARE(Find<QLabel>(form, "statusLine")->text(),
                 QString("Recording CD mono 16-bit as Opus 64 kbit/s from the default input"));
        // The window shows the choices the recording already uses.
        QVERIFY(Find<QRadioButton>(form, "mono16Option")->isChecked());
        QCOMPARE(Find<QComboBox>(form, "levelBox")->currentText(), QString("64 kbit/s"));
    }
};

// QTEST_MAIN runs each private slot of TestMainWindow under a QApplication, feeding each one the
// rows of its _data slot.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
