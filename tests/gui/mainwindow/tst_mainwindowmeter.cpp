// The level meters of the main window on a wave input double.
#include "gui/mainwindow/mainwindowrun.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QProgressBar>

namespace {

const QColor kRunning(34, 220, 253);
const QColor kStopped(0, 64, 64);

QColor BarColour(const QProgressBar* bar) {
    return bar->palette().color(QPalette::Highlight);
}

// Left channel at full scale (every first byte 0), right channel silent.
QByteArray LeftOnly() {
    QByteArray buffer(512, char(128));
    for (int i = 0; i < 512; i += 2)
        buffer[i] = 0;
    return buffer;
}

void Press(QProgressBar* bar) {
    QTest::mousePress(bar, Qt::LeftButton);
}

} // namespace

class TestMainWindowMeter : public QObject {
    Q_OBJECT

  private slots:
    void pressStartsAndStopsTheMeters() {
        Run run;
        MainWindow& form = run.Load();
        QCOMPARE(Find<QProgressBar>(form, "leftMeter")->maximum(), 128);
        QCOMPARE(Find<QProgressBar>(form, "leftMeter")->value(), 0);
        QCOMPARE(BarColour(Find<QProgressBar>(form, "rightMeter")), kRunning);

        Press(Find<QProgressBar>(form, "leftMeter"));
        QVERIFY(form.meterOn());
        QCOMPARE(run.waveInput.opened, QList<int>{WaveInput::kDefaultDevice}); // the default input
        run.waveInput.Deliver(LeftOnly());
        QCOMPARE(Find<QProgressBar>(form, "leftMeter")->value(), 128); // "L"
        QCOMPARE(Find<QProgressBar>(form, "rightMeter")->value(), 0);  // "R"

        Press(Find<QProgressBar>(form, "rightMeter"));
        QVERIFY(!form.meterOn());
        QCOMPARE(run.waveInput.closes, 1);
        for (QProgressBar* bar :
             {Find<QProgressBar>(form, "leftMeter"), Find<QProgressBar>(form, "rightMeter")}) {
            QCOMPARE(bar->value(), 50);
            QCOMPARE(BarColour(bar), kStopped);
        }
        run.waveInput.open = true; // a late buffer changes nothing
        run.waveInput.Deliver(LeftOnly());
        QCOMPARE(Find<QProgressBar>(form, "leftMeter")->value(), 50);

        Press(Find<QProgressBar>(form, "leftMeter"));
        QVERIFY(form.meterOn());
        QCOMPARE(BarColour(Find<QProgressBar>(form, "leftMeter")), kRunning);
        QVERIFY(run.capture.calls.isEmpty()); // the meters leave the capture alone
    }

    void recordAndStopEndTheMeters() {
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        Find<QPushButton>(form, "recordButton")
            ->click(); // meters never started: still the stopped look
        QCOMPARE(Find<QProgressBar>(form, "leftMeter")->value(), 50);
        QCOMPARE(BarColour(Find<QProgressBar>(form, "leftMeter")), kStopped);

        Press(Find<QProgressBar>(form, "leftMeter")); // meters may run during a recording
        QVERIFY(form.meterOn());
        Find<QPushButton>(form, "stopButton")->click();
        QVERIFY(!form.meterOn());
        QVERIFY(!run.waveInput.open);
        QCOMPARE(BarColour(Find<QProgressBar>(form, "rightMeter")), kStopped);

        Press(Find<QProgressBar>(form, "leftMeter"));
        run.waveInput.Deliver(LeftOnly());
        Find<QPushButton>(form, "recordButton")->click();
        QVERIFY(!form.meterOn());
        QVERIFY(!run.waveInput.open);
        QCOMPARE(Find<QProgressBar>(form, "leftMeter")->value(), 50);
    }

    void anInputThatDoesNotOpenIsReported() {
        Run run;
        run.waveInput.openSucceeds = false;
        MainWindow& form = run.Load();
        Press(Find<QProgressBar>(form, "leftMeter"));
        QVERIFY(!form.meterOn());
        QCOMPARE(run.dialogs.messages.size(), 1);
        QCOMPARE(run.dialogs.messages[0].text, QString("Wave input device failed to open"));
        QCOMPARE(run.dialogs.messages[0].icon, Dialogs::Icon::Critical);
        QCOMPARE(Find<QProgressBar>(form, "leftMeter")->value(), 0); // the bars keep their look
        QCOMPARE(BarColour(Find<QProgressBar>(form, "leftMeter")), kRunning);
    }

    void withoutDevicesTheDefaultInputIsOpened() {
        Run run;
        run.waveInput.devices.clear();
        MainWindow& form = run.Load();
        QCOMPARE(run.dialogs.messages.size(), 1);
        QCOMPARE(run.dialogs.messages[0].text, QString("No audio devices found on your system."));
        QCOMPARE(run.dialogs.messages[0].icon, Dialogs::Icon::Critical);
        Press(Find<QProgressBar>(form, "leftMeter"));
        QCOMPARE(run.waveInput.opened, QList<int>{-1});
    }

    // Tools > Recording Input lists the server's inputs, an output's monitor
    // as what the computer plays. The choice is what the recording and the
    // meters take, and it is kept for the next start.
    void theRecordingInputIsChosenInTheWindow() {
        Run run;
        run.waveInput.devices = {{3, "Built-in Microphone", true, "alsa_input.mic", false},
                                 {7, "Monitor of Speakers", true, "alsa_output.spk.monitor", true},
                                 {8, "Monitor of HDMI", true, "hdmi1.monitor", true},
                                 {9, "Monitor of HDMI", true, "hdmi2.monitor", true}};
        MainWindow& form = run.Load();
        QCOMPARE(run.recorder->input(), QString()); // the default input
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
        QCOMPARE(run.recorder->input(), QString("alsa_output.spk.monitor"));
        Press(Find<QProgressBar>(form, "leftMeter"));
        QCOMPARE(run.waveInput.opened, QList<int>{7});
        QCOMPARE(QFile::exists(run.dir.filePath("program/tndixrec4.tdx")), true);

        run.form.reset();
        MainWindow& again = run.Load();
        QCOMPARE(run.recorder->input(), QString("alsa_output.spk.monitor"));
        emit Find<QMenu>(again, "inputMenu")->aboutToShow();
        QVERIFY(Find<QMenu>(again, "inputMenu")->actions()[2]->isChecked());
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    // A chosen input that has gone: the default input, said once.
    void aGoneInputFallsBackToTheDefault() {
        Run run;
        run.WriteFile(run.dir.filePath("program/tndixrec4.tdx"), "\"usb_mic\"\r\n");
        MainWindow& form = run.Load();
        QCOMPARE(run.recorder->input(), QString());
        Find<QPushButton>(form, "recordButton")->click();
        QCOMPARE(run.capture.inputs, QStringList{QString()});
        QCOMPARE(run.dialogs.messages.size(), 1);
        QVERIFY(run.dialogs.messages[0].text.contains("\"usb_mic\" is not there any more"));
        Press(Find<QProgressBar>(form, "leftMeter"));
        QCOMPARE(run.waveInput.opened.last(), WaveInput::kDefaultDevice);
    }

    // An input that stops delivering stops the meters, with one message.
    void aStalledInputStopsTheMeters() {
        Run run;
        MainWindow& form = run.Load();
        Press(Find<QProgressBar>(form, "leftMeter"));
        run.waveInput.Deliver(LeftOnly());
        QTRY_VERIFY_WITH_TIMEOUT(!form.meterOn(), 3000);
        QCOMPARE(BarColour(Find<QProgressBar>(form, "leftMeter")), kStopped);
        QTest::qWait(1200);
        QCOMPARE(run.dialogs.messages.size(), 1);
        QCOMPARE(run.dialogs.messages[0].text, QString("Wave input device failed to open"));
    }

    void closingTheWindowClosesTheInput() {
        Run run;
        MainWindow& form = run.Load();
        Press(Find<QProgressBar>(form, "leftMeter"));
        run.waveInput.Deliver(LeftOnly());
        form.close();
        QVERIFY(!run.waveInput.open);
        QCOMPARE(run.waveInput.closes, 1);
        QCOMPARE(Find<QProgressBar>(form, "leftMeter")->value(),
                 128); // the bars are left as they were
    }
};

QTEST_MAIN(TestMainWindowMeter)
#include "tst_mainwindowmeter.moc"
