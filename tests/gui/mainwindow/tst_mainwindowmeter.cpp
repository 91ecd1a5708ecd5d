// The level meters of the main window on a level input and a capture double:
// the input's levels while no recording runs, the recording's own while one
// does, the clip lights, and the look of meters that are off.
#include "gui/mainwindow/mainwindowrun.h"
#include "gui/meter/cliplight.h"
#include "gui/meter/levelbar.h"
#include "gui/meter/levelmeters.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QRadioButton>

namespace {

constexpr double kEmpty = LevelMeter::kFloorDecibels;

LevelBar* Bar(const MainWindow& form, const char* name) {
    return Find<LevelBar>(form, name);
}
ClipLight* Light(const MainWindow& form, const char* name) {
    return Find<ClipLight>(form, name);
}

// 50 ms of sound with these peaks (fractions of full scale).
AudioLevels Levels(float left, float right, bool leftClipped = false, qint64 ms = 50) {
    AudioLevels levels;
    levels.channels = 2;
    levels.peaks = {left, right};
    levels.clipped = {leftClipped, false};
    levels.ms = ms;
    return levels;
}

AudioLevels Mono(float peak) {
    AudioLevels levels;
    levels.channels = 1;
    levels.peaks = {peak, 0};
    levels.ms = 50;
    return levels;
}

// Recordings in CD quality, with as many channels as said.
void ChooseCd(const MainWindow& form, bool stereo = true) {
    Find<QRadioButton>(form, "cdOption")->click();
    Find<QRadioButton>(form, stereo ? "stereoOption" : "monoOption")->click();
}

// The window loaded with a recording folder, recording CD stereo.
MainWindow& RecordCd(Run& run) {
    run.WriteFolder(run.recordings());
    MainWindow& form = run.Load();
    ChooseCd(form);
    Find<QPushButton>(form, "recordButton")->click();
    return form;
}

// A press on the meters, where the left bar is.
void Press(const MainWindow& form) {
    QTest::mousePress(Bar(form, "leftMeter"), Qt::LeftButton);
}

// The bar shows `decibels` to a tenth of a dB.
bool Shows(const LevelBar* bar, double decibels) {
    return !bar->off() && std::abs(bar->decibels() - decibels) < 0.1;
}

bool LooksOff(const MainWindow& form, const QString& word = QStringLiteral("off")) {
    for (const char* name : {"leftMeter", "rightMeter"}) {
        const LevelBar* bar = Bar(form, name);
        if (!bar->off() || bar->word() != word || bar->decibels() != kEmpty ||
            bar->holdDecibels() != kEmpty)
            return false;
    }
    return Find<LevelMeters>(form, "levelMeters")->off();
}

// How the meters are switched off, or stay off.
enum class Off { AtStart, SwitchedOff, InputDidNotOpen, InputFailed, AfterARecording };

} // namespace

Q_DECLARE_METATYPE(Off)

class TestMainWindowMeter : public QObject {
    Q_OBJECT

  private slots:
    void aPressSwitchesTheInputsMetersOnAndOff() {
        Run run;
        MainWindow& form = run.Load();
        QVERIFY(LooksOff(form));

        Press(form);
        QVERIFY(form.meterOn());
        QCOMPARE(run.levelInput.opened,
                 QList<int>{LevelInput::kDefaultDevice}); // the default input
        QVERIFY(Shows(Bar(form, "leftMeter"), kEmpty));   // on, waiting for the first levels
        run.levelInput.Measure(Levels(1, 0.1f));
        QVERIFY(Shows(Bar(form, "leftMeter"), 0));    // "L"
        QVERIFY(Shows(Bar(form, "rightMeter"), -20)); // "R"

        QTest::mousePress(Bar(form, "rightMeter"), Qt::LeftButton);
        QVERIFY(!form.meterOn());
        QCOMPARE(run.levelInput.closes, 1);
        QVERIFY(LooksOff(form));
        run.levelInput.open = true; // a late delivery changes nothing
        run.levelInput.Measure(Levels(1, 1));
        QVERIFY(LooksOff(form));

        Press(form);
        QVERIFY(form.meterOn());
        QVERIFY(!Bar(form, "rightMeter")->off());
        QVERIFY(run.capture.calls.isEmpty()); // the meters leave the capture alone
    }

    // Off, the meters show no level at all: empty, dimmed, and saying so.
    void metersWithoutInputLookOff_data() {
        QTest::addColumn<Off>("how");
        QTest::newRow("at start") << Off::AtStart;
        QTest::newRow("switched off") << Off::SwitchedOff;
        QTest::newRow("the input did not open") << Off::InputDidNotOpen;
        QTest::newRow("the input failed") << Off::InputFailed;
        QTest::newRow("after a recording") << Off::AfterARecording;
    }

    void metersWithoutInputLookOff() {
        QFETCH(Off, how);
        Run run;
        run.WriteFolder(run.recordings());
        run.levelInput.openSucceeds = how != Off::InputDidNotOpen;
        MainWindow& form = run.Load();
        if (how != Off::AtStart && how != Off::AfterARecording) {
            Press(form);
            run.levelInput.Measure(Levels(0.5f, 0.5f));
        }
        if (how == Off::SwitchedOff)
            Press(form);
        if (how == Off::InputFailed)
            run.levelInput.Fail();
        if (how == Off::AfterARecording) {
            Find<QPushButton>(form, "recordButton")->click();
            run.capture.Measure(Levels(0.5f, 0.5f));
            Find<QPushButton>(form, "stopButton")->click();
        }
        QVERIFY(!form.meterOn());
        QVERIFY(!run.levelInput.open);
        QVERIFY(LooksOff(form));
    }

    // A recording shows its own levels, in as many bars as it has channels;
    // the input's meters close meanwhile and come back after it, if they
    // were on.
    void aRecordingShowsItsOwnLevels_data() {
        QTest::addColumn<bool>("mono");
        QTest::addColumn<bool>("inputMeters");
        QTest::newRow("stereo, input meters off") << false << false;
        QTest::newRow("stereo, input meters on") << false << true;
        QTest::newRow("mono, input meters on") << true << true;
    }

    void aRecordingShowsItsOwnLevels() {
        QFETCH(bool, mono);
        QFETCH(bool, inputMeters);
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        ChooseCd(form, !mono);
        if (inputMeters)
            Press(form);

        Find<QPushButton>(form, "recordButton")->click();
        QVERIFY(!run.levelInput.open);
        QCOMPARE(run.levelInput.opened.size(), inputMeters ? 1 : 0);
        QVERIFY(Shows(Bar(form, "leftMeter"), kEmpty));
        QCOMPARE(Bar(form, "rightMeter")->isHidden(), mono);
        QCOMPARE(Light(form, "rightClipLight")->isHidden(), mono);
        run.capture.Measure(mono ? Mono(0.5f) : Levels(0.5f, 0.1f));
        QVERIFY(Shows(Bar(form, "leftMeter"), -6.02));
        if (!mono)
            QVERIFY(Shows(Bar(form, "rightMeter"), -20));
        Press(form); // the recording's levels stay
        QVERIFY(Shows(Bar(form, "leftMeter"), -6.02));
        QCOMPARE(form.meterOn(), inputMeters);

        Find<QPushButton>(form, "pauseButton")->click();
        QVERIFY(LooksOff(form, "paused"));
        run.capture.Measure(Levels(1, 1)); // nothing is recorded while paused
        QVERIFY(LooksOff(form, "paused"));
        Find<QPushButton>(form, "pauseButton")->click();
        run.capture.Measure(mono ? Mono(0.1f) : Levels(0.1f, 0.1f));
        QVERIFY(Shows(Bar(form, "leftMeter"), -20));

        Find<QPushButton>(form, "stopButton")->click();
        QCOMPARE(run.capture.savePaths.size(), 1);
        QCOMPARE(form.meterOn(), inputMeters);
        QCOMPARE(run.levelInput.open, inputMeters);
        QCOMPARE(run.levelInput.opened.size(), inputMeters ? 2 : 0);
        QCOMPARE(LooksOff(form), !inputMeters);
        QVERIFY(!Bar(form, "rightMeter")->isHidden()); // the input is metered in stereo
        run.capture.Measure(Levels(1, 1));             // after the recording
        QVERIFY(!Shows(Bar(form, "leftMeter"), 0));
    }

    // A station recorded as it is broadcast is never decoded for the
    // recording: the meters say it is not played, and come on only while
    // that same station plays.
    void aStationRecordingIsMeteredOnlyWhileItPlays() {
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        Find<QComboBox>(form, "addressBox")->setEditText("http://radio.example/live");
        Find<QPushButton>(form, "recordStationButton")->click();
        QCOMPARE(run.recorder->state(), RecorderState::Recording);
        QVERIFY(LooksOff(form, "not played"));
        emit run.streamPlayer.playing("http://other.example/live");
        emit run.streamPlayer.levels(Levels(1, 1));
        QVERIFY(LooksOff(form, "not played"));
        emit run.streamPlayer.playing("http://radio.example/live");
        QVERIFY(Shows(Bar(form, "leftMeter"), kEmpty));
        emit run.streamPlayer.levels(Levels(0.5f, 0.1f));
        QVERIFY(Shows(Bar(form, "leftMeter"), -6.02));
        QVERIFY(Shows(Bar(form, "rightMeter"), -20));
        emit run.streamPlayer.stopped("http://radio.example/live");
        QVERIFY(LooksOff(form, "not played"));
        Find<QPushButton>(form, "stopButton")->click();
        QVERIFY(LooksOff(form));
    }

    // The meters count time by the sound they are shown: the mark holds the
    // highest level for 1.5 s of sound, then comes down to the bar.
    void theHoldMarkHoldsForASecondAndAHalfOfSound() {
        Run run;
        MainWindow& form = RecordCd(run);
        run.capture.Measure(Levels(1, 1, false, 50));
        run.capture.Measure(Levels(0.01f, 0.01f, false, 1000));
        const LevelBar* left = Bar(form, "leftMeter");
        QCOMPARE(left->holdDecibels(), 0.0);
        QVERIFY(Shows(left, -20)); // fallen 20 dB in a second
        run.capture.Measure(Levels(0.01f, 0.01f, false, 499));
        QCOMPARE(left->holdDecibels(), 0.0);
        QVERIFY(Shows(left, -29.98));
        run.capture.Measure(Levels(0.01f, 0.01f, false, 1));
        QVERIFY(Shows(left, -30));
        QCOMPARE(left->holdDecibels(), left->decibels());
    }

    // A clip lights its channel's light, which stays lit, through the end
    // of the recording too, until it is clicked.
    void aClipLightStaysLitUntilClicked() {
        Run run;
        MainWindow& form = RecordCd(run);
        run.capture.Measure(Levels(0.5f, 0.5f));
        QVERIFY(!Light(form, "leftClipLight")->lit());
        run.capture.Measure(Levels(1, 0.5f, true));
        QVERIFY(Light(form, "leftClipLight")->lit());
        QVERIFY(!Light(form, "rightClipLight")->lit());
        run.capture.Measure(Levels(0.1f, 0.1f));
        QVERIFY(Light(form, "leftClipLight")->lit());
        Find<QPushButton>(form, "stopButton")->click();
        QVERIFY(LooksOff(form));
        QVERIFY(Light(form, "leftClipLight")->lit());

        QTest::mouseClick(Light(form, "rightClipLight"), Qt::LeftButton);
        QVERIFY(Light(form, "leftClipLight")->lit());
        QTest::mouseClick(Light(form, "leftClipLight"), Qt::LeftButton);
        QVERIFY(!Light(form, "leftClipLight")->lit());
        QVERIFY(!form.meterOn()); // a click on a light leaves the meters as they are
        QVERIFY(LooksOff(form));

        Press(form);
        run.levelInput.Measure(Levels(0.1f, 1, false));
        QVERIFY(!Light(form, "rightClipLight")->lit()); // loud, not clipped
        AudioLevels clip = Levels(0.1f, 1);
        clip.clipped = {false, true};
        run.levelInput.Measure(clip);
        QVERIFY(Light(form, "rightClipLight")->lit());
        QVERIFY(!Light(form, "leftClipLight")->lit());
    }

    void theMetersAndTheirLightsHaveNames() {
        Run run;
        MainWindow& form = run.Load();
        QCOMPARE(Find<LevelMeters>(form, "levelMeters")->accessibleName(), QString("Level meters"));
        QCOMPARE(Bar(form, "leftMeter")->accessibleName(), QString("Left channel level"));
        QCOMPARE(Bar(form, "rightMeter")->accessibleName(), QString("Right channel level"));
        QCOMPARE(Light(form, "leftClipLight")->accessibleName(),
                 QString("Left channel clip light"));
        QCOMPARE(Light(form, "rightClipLight")->accessibleName(),
                 QString("Right channel clip light"));
        QCOMPARE(Bar(form, "leftMeter")->accessibleDescription(), QString("off"));
        QCOMPARE(Light(form, "leftClipLight")->accessibleDescription(), QString("not clipped"));
        Press(form);
        run.levelInput.Measure(Levels(0.1f, 0, true));
        QCOMPARE(Bar(form, "leftMeter")->accessibleDescription(), QString());
        QCOMPARE(Light(form, "leftClipLight")->accessibleDescription(), QString("clipped"));
    }

    void anInputThatDoesNotOpenIsReported() {
        Run run;
        run.levelInput.openSucceeds = false;
        MainWindow& form = run.Load();
        Press(form);
        QVERIFY(!form.meterOn());
        QCOMPARE(run.dialogs.messages.size(), 1);
        QCOMPARE(run.dialogs.messages[0].text, QString("Wave input device failed to open"));
        QCOMPARE(run.dialogs.messages[0].icon, Dialogs::Icon::Critical);
        QVERIFY(LooksOff(form));
    }

    // An input that wakes slowly is waited for, however long its first
    // levels take.
    void aSlowFirstInputLevelIsNoFailure() {
        Run run;
        MainWindow& form = run.Load();
        Press(form);
        QTest::qWait(2000);
        QVERIFY(run.dialogs.messages.isEmpty());
        QVERIFY(form.meterOn());
        QVERIFY(run.levelInput.open);
        QVERIFY(Shows(Bar(form, "leftMeter"), kEmpty));
        run.levelInput.Measure(Levels(0.1f, 0.1f));
        QVERIFY(Shows(Bar(form, "leftMeter"), -20));
    }

    // An input that goes away stops the meters, with one message.
    void aFailingInputStopsTheMeters() {
        Run run;
        MainWindow& form = run.Load();
        Press(form);
        run.levelInput.Measure(Levels(0.1f, 0.1f));
        run.levelInput.Fail();
        QVERIFY(!form.meterOn());
        QVERIFY(!run.levelInput.open);
        QVERIFY(LooksOff(form));
        QCOMPARE(run.dialogs.messages.size(), 1);
        QCOMPARE(run.dialogs.messages[0].text, QString("Wave input device failed to open"));
    }

    // Levels that stop coming leave no level standing, and are no failure.
    void levelsThatStopComingEmptyTheBars() {
        Run run;
        MainWindow& form = RecordCd(run);
        run.capture.Measure(Levels(0.5f, 0.5f));
        QVERIFY(Shows(Bar(form, "leftMeter"), -6.02));
        QTRY_VERIFY_WITH_TIMEOUT(Shows(Bar(form, "leftMeter"), kEmpty), 10000);
        QCOMPARE(Bar(form, "leftMeter")->holdDecibels(), kEmpty);
        QVERIFY(run.dialogs.messages.isEmpty());
        run.capture.Measure(Levels(0.1f, 0.1f));
        QVERIFY(Shows(Bar(form, "leftMeter"), -20));
    }

    void withoutDevicesTheDefaultInputIsOpened() {
        Run run;
        run.levelInput.devices.clear();
        MainWindow& form = run.Load();
        QCOMPARE(run.dialogs.messages.size(), 1);
        QCOMPARE(run.dialogs.messages[0].text, QString("No audio devices found on your system."));
        QCOMPARE(run.dialogs.messages[0].icon, Dialogs::Icon::Critical);
        Press(form);
        QCOMPARE(run.levelInput.opened, QList<int>{-1});
    }

    // Tools > Recording Input lists the server's inputs, an output's monitor
    // as what the computer plays. The choice is what the recording and the
    // meters take, and it is kept for the next start.
    void theRecordingInputIsChosenInTheWindow() {
        Run run;
        run.levelInput.devices = {{3, "Built-in Microphone", true, "alsa_input.mic", false},
                                  {7, "Monitor of Speakers", true, "alsa_output.spk.monitor", true},
                                  {8, "Monitor of HDMI", true, "hdmi1.monitor", true},
                                  {9, "Monitor of HDMI", true, "hdmi2.monitor", true}};
        MainWindow& form = run.Load();
        QCOMPARE(run.setup->input(), QString()); // the default input
        emit Find<QMenu>(form, "inputMenu")->aboutToShow();
        const QList<QAction*> actions = Find<QMenu>(form, "inputMenu")->actions();
        QStringList captions;
        for (const QAction* action : actions)
            captions << action->text();
        QCOMPARE(captions, QStringList({"Default input", "Built-in Microphone",
                                        "What the computer plays (Speakers)",
                                        "What the computer plays (HDMI) [hdmi1.monitor]",
                                        "What the computer plays (HDMI) [hdmi2.monitor]"}));
        QVERIFY(actions[0]->isChecked());

        actions[2]->trigger();
        QCOMPARE(run.setup->input(), QString("alsa_output.spk.monitor"));
        Press(form);
        QCOMPARE(run.levelInput.opened, QList<int>{7});
        QCOMPARE(QFile::exists(run.dir.filePath("program/tndixrec4.tdx")), true);

        run.form.reset();
        MainWindow& again = run.Load();
        QCOMPARE(run.setup->input(), QString("alsa_output.spk.monitor"));
        emit Find<QMenu>(again, "inputMenu")->aboutToShow();
        QVERIFY(Find<QMenu>(again, "inputMenu")->actions()[2]->isChecked());
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    // A chosen input that has gone: the default input, said once.
    void aGoneInputFallsBackToTheDefault() {
        Run run;
        run.WriteFile(run.dir.filePath("program/tndixrec4.tdx"), "\"usb_mic\"\r\n");
        MainWindow& form = run.Load();
        Find<QPushButton>(form, "recordButton")->click();
        QCOMPARE(run.capture.inputs, QStringList{QString()});
        QCOMPARE(run.dialogs.messages.size(), 1);
        QVERIFY(run.dialogs.messages[0].text.contains("\"usb_mic\" is not there any more"));
        Find<QPushButton>(form, "stopButton")->click();
        Press(form);
        QCOMPARE(run.levelInput.opened.last(), LevelInput::kDefaultDevice);
    }

    void closingTheWindowClosesTheInput() {
        Run run;
        MainWindow& form = run.Load();
        Press(form);
        run.levelInput.Measure(Levels(1, 1));
        form.close();
        QVERIFY(!run.levelInput.open);
        QCOMPARE(run.levelInput.closes, 1);
    }
};

QTEST_MAIN(TestMainWindowMeter)
#include "tst_mainwindowmeter.moc"
