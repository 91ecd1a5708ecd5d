// What the main window shows of the recording: the locked format, the time
// left, the status line, a layout that stays put, shortcuts and the names a
// screen reader says.
#include "gui/mainwindow/mainwindowrun.h"

#include "core/recording/qualitypreset.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

class TestMainWindowState : public QObject {
    Q_OBJECT

  private slots:
    // While a recording runs or is paused the quality and channels cannot
    // change, and show what is recorded, even where the window would have
    // chosen otherwise; nothing is written for that.
    void theFormatIsLockedAndShownWhileRecording() {
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        run.recorder->SetFormat(FormatFor(Quality::Radio, false));
        run.recorder->Record();
        QVERIFY(Find<QRadioButton>(form, "radioOption")->isChecked());
        QVERIFY(Find<QRadioButton>(form, "monoOption")->isChecked());
        for (const char* name : {"telephoneOption", "cdOption", "stereoOption"}) {
            QVERIFY2(!Find<QRadioButton>(form, name)->isEnabled(), name);
            QTest::mouseClick(Find<QRadioButton>(form, name), Qt::LeftButton);
        }
        Find<QPushButton>(form, "pauseButton")->click();
        QVERIFY(!Find<QFrame>(form, "qualityPanel")->isEnabled());
        QVERIFY(Find<QRadioButton>(form, "radioOption")->isChecked());
        QCOMPARE(run.capture.formats.last(), FormatFor(Quality::Radio, false));
        QVERIFY(!QFile::exists(run.settingsPath()));
        Find<QPushButton>(form, "stopButton")->click();
        QVERIFY(Find<QFrame>(form, "qualityPanel")->isEnabled());
        QVERIFY(Find<QFrame>(form, "channelsPanel")->isEnabled());
    }

    // While a recording runs, is paused or is saved, the file format, the
    // channels and the sound activation window show what it records and
    // cannot change; afterwards they show the choices again.
    void theRecordingChoicesAreLockedWhileRecording() {
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        Find<QAction>(form, "soundRulesAction")->trigger();
        auto* window = form.findChild<QDialog*>("soundRulesWindow");
        QVERIFY(window);
        QComboBox* formatBox = Find<QComboBox>(form, "formatBox");
        QComboBox* levelBox = Find<QComboBox>(form, "levelBox");
        auto* onSound = window->findChild<QCheckBox*>("onSoundBox");
        auto* minutesSplit = window->findChild<QRadioButton*>("minutesSplitOption");
        run.recorder->SetEncoding({FileFormat::Opus, 64});
        run.recorder->SetSplit({SplitRule::Kind::Megabytes, 650});
        run.recorder->Record();

        for (int pause = 0; pause < 2; ++pause) {
            QCOMPARE(formatBox->currentText(), QString("Opus"));
            QCOMPARE(levelBox->currentText(), QString("64 kbit/s"));
            QVERIFY(window->findChild<QRadioButton*>("megabytesSplitOption")->isChecked());
            for (QWidget* control :
                 {static_cast<QWidget*>(formatBox), static_cast<QWidget*>(levelBox),
                  static_cast<QWidget*>(Find<QRadioButton>(form, "mono16Option")),
                  static_cast<QWidget*>(onSound), static_cast<QWidget*>(minutesSplit)})
                QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
            QVERIFY(window->findChild<QLabel*>("lockedNote")->isVisible());
            QTest::keyClick(formatBox, Qt::Key_End);
            QTest::mouseClick(onSound, Qt::LeftButton, {}, QPoint(4, onSound->height() / 2));
            QTest::mouseClick(Find<QRadioButton>(form, "mono16Option"), Qt::LeftButton);
            Find<QPushButton>(form, "pauseButton")->click();
        }
        QCOMPARE(run.recorder->state(), RecorderState::Recording);
        QVERIFY(!onSound->isChecked());
        QVERIFY(!QFile::exists(run.choicesPath()));

        Find<QPushButton>(form, "stopButton")->click();
        QCOMPARE(formatBox->currentText(), QString("WAV"));
        QVERIFY(formatBox->isEnabled() && !levelBox->isEnabled()); // WAV has no setting
        QVERIFY(onSound->isEnabled() && minutesSplit->isEnabled());
        QVERIFY(window->findChild<QRadioButton*>("neverSplitOption")->isChecked());
        QVERIFY(!window->findChild<QLabel*>("lockedNote")->isVisible());
        Find<QRadioButton>(form, "mono16Option")->click();
        QVERIFY(run.Choices().contains("mono-16-bit=true"));
    }

    // "no limit" clears a limit, also during a recording; with a limit the
    // time left shows beside the recorded time.
    void theMinutesCanBeClearedAndTheTimeLeftShows() {
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        QComboBox* minutes = Find<QComboBox>(form, "minutesBox");
        QLabel* left = Find<QLabel>(form, "remainingLabel");
        minutes->setCurrentText("5");
        QVERIFY(left->isHidden()); // nothing records yet
        Find<QPushButton>(form, "recordButton")->click();
        for (int i = 0; i < 61; ++i)
            run.Tick();
        QVERIFY(!left->isHidden());
        QCOMPARE(left->text(), QString("3:59 left"));
        minutes->setCurrentText("no limit");
        QVERIFY(left->isHidden());
        for (int i = 0; i < 300; ++i)
            run.Tick();
        QCOMPARE(run.recorder->state(), RecorderState::Recording);
        QCOMPARE(Find<QLabel>(form, "elapsedLabel")->text(), QString("6:01"));
        QVERIFY(run.Settings().contains(",\"\",0,0,0,")); // stored as no selection
    }

    void theStatusLineSaysWhatHappens() {
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        QLabel* status = Find<QLabel>(form, "statusLine");
        Find<QPushButton>(form, "recordButton")->click();
        QCOMPARE(status->text(), QString("Recording CD stereo from the default input"));
        Find<QPushButton>(form, "pauseButton")->click();
        QVERIFY2(status->text().startsWith("Paused"), qPrintable(status->text()));
        run.clock.now.setTime(QTime(21, 47));
        Find<QPushButton>(form, "stopButton")->click();
        const QString saved = run.recordings() + "/" + kBase + ".wav";
        QCOMPARE(status->text(), QString("Saved as <a href=\"file\">%1.wav</a>").arg(kBase));
        emit status->linkActivated("file");
        QCOMPARE(run.desktop.calls, QStringList{"ShowFile " + saved});
        QVERIFY(run.dialogs.messages.isEmpty()); // a save that went well needs no box

        // The automatic stop says so.
        Find<QComboBox>(form, "minutesBox")->setCurrentText("1");
        run.clock.now.setTime(QTime(21, 5));
        Find<QPushButton>(form, "recordButton")->click();
        run.clock.now.setTime(QTime(21, 47));
        for (int i = 0; i < 60; ++i)
            run.Tick();
        QCOMPARE(run.recorder->state(), RecorderState::Idle);
        QCOMPARE(status->text(),
                 QString("Stopped at the limit of 1 minute. Saved as <a href=\"file\">%1B.wav</a>")
                     .arg(kBase));
    }

    // Choosing a quality shows or hides the MP3 box; nothing moves, so a
    // click aimed at Stereo lands on Stereo.
    void choosingAQualityMovesNothing() {
        Run run;
        run.InstallEncoder();
        MainWindow& form = run.Load();
        QRadioButton* stereo = Find<QRadioButton>(form, "stereoOption");
        const QPoint where = stereo->mapTo(&form, QPoint(0, 0));
        const QSize size = form.size();
        for (const char* quality : {"telephoneOption", "cdOption", "radioOption", "cdOption"}) {
            Find<QRadioButton>(form, quality)->click();
            QCoreApplication::processEvents();
            QCOMPARE(stereo->mapTo(&form, QPoint(0, 0)), where);
            QCOMPARE(form.size(), size);
        }
        QVERIFY(Find<QCheckBox>(form, "convertToMp3Box")->isVisible());
    }

    // Too short for every setting, the window gives the banner's room to them.
    void aShortWindowHidesTheBanner() {
        Run run;
        MainWindow& form = run.Load();
        QLabel* banner = Find<QLabel>(form, "banner");
        QVERIFY(banner->isVisible());
        const int roomy = form.height();
        form.resize(form.width(), roomy - 100);
        QVERIFY(!banner->isVisible());
        form.resize(form.width(), roomy);
        QVERIFY(banner->isVisible());
    }

    void recordPauseAndStopHaveShortcuts_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("record") << "recordAction" << QKeySequence("Ctrl+R");
        QTest::newRow("pause") << "pauseAction" << QKeySequence("Ctrl+P");
        QTest::newRow("stop") << "stopAction" << QKeySequence("Ctrl+S");
    }

    void recordPauseAndStopHaveShortcuts() {
        QFETCH(QString, action);
        QFETCH(QKeySequence, keys);
        Run run;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        QCOMPARE(Find<QAction>(form, qPrintable(action))->shortcut(), keys);
        // The keys work from anywhere in the window, a text box included.
        QApplication::setActiveWindow(&form);
        Find<QComboBox>(form, "addressBox")->setFocus();
        QTest::keyClick(&form, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(run.recorder->state(), RecorderState::Recording);
        QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(run.recorder->state(), RecorderState::Paused);
        QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(run.recorder->state(), RecorderState::Idle);
        QCOMPARE(run.capture.savePaths.size(), 1);
    }

    // A screen reader names every control a person can reach.
    void everyControlHasAName() {
        Run run;
        MainWindow& form = run.Load();
        int controls = 0;
        for (QWidget* control : form.findChildren<QWidget*>()) {
            const bool reachable = control->focusPolicy() & Qt::TabFocus;
            if (!reachable ||
                !(qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
                  qobject_cast<QLineEdit*>(control)))
                continue;
            if (qobject_cast<QLineEdit*>(control) && qobject_cast<QComboBox*>(control->parent()))
                continue; // the editor inside a combo box, named with it
            ++controls;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
            QVERIFY2(face && !face->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(control->objectName()));
        }
        QVERIFY(controls >= 15);
    }
};

QTEST_MAIN(TestMainWindowState)
#include "tst_mainwindowstate.moc"
