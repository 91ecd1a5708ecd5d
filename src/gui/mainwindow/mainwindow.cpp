#include "mainwindow.h"

#include "gui/encoderwindow/encoderwindow.h"
#include "gui/help/aboutbox.h"
#include "gui/help/helpwindow.h"
#include "gui/pictures/pictures.h"
#include "gui/pictures/placement.h"
#include "gui/recovery/recoverywindow.h"
#include "savingnotice.h"

#include "platform/levelinput.h"
#include "platform/streamplayer.h"

#include "core/recording/minutes.h"
#include "core/streams/streamaddress.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

MainWindow::MainWindow(Platform platform, Recorder& recorder, RecordingSetup& setup,
                       RecordingRun& run, QWidget* parent)
    : QWidget(parent, Qt::Window), platform_(std::move(platform)), recorder_(recorder),
      setup_(setup), run_(run) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(ProgramIcon());
    setWindowTitle(QStringLiteral("Tandix Audio Recorder"));
    savingNotice_ = new SavingNotice();
    BuildControls();
    BuildMenus();
    ConnectHandlers();
    ConnectRecorder();
}

MainWindow::~MainWindow() {
    delete recoveryWindow_;
    // The help window and the About box outlive the main window's closing,
    // not the program.
    delete aboutBox_;
    delete helpWindow_;
    delete encoderWindow_;
    delete savingNotice_;
}

void MainWindow::ConnectHandlers() {
    connect(recordButton, &QPushButton::clicked, this, [this] { Record(); });
    connect(pauseButton, &QPushButton::clicked, this, [this] { Pause(); });
    connect(stopButton, &QPushButton::clicked, this, [this] { Stop(); });
    connect(recordAction, &QAction::triggered, this, [this] { Record(); });
    connect(pauseAction, &QAction::triggered, this, [this] { Pause(); });
    connect(stopAction, &QAction::triggered, this, [this] { Stop(); });
    connect(exitAction, &QAction::triggered, this, [this] { Exit(); });
    connect(recordingsAction, &QAction::triggered, this, &MainWindow::recordingsRequested);
    connect(goButton, &QPushButton::clicked, this, [this] { Go(); });
    connect(encoderWindowAction, &QAction::triggered, this, [this] { ShowEncoderWindow(); });
    connect(&run_, &RecordingRun::converted, this, &MainWindow::ShowConversionResult);
    connect(recordingControlButton, &QPushButton::clicked, this,
            [this] { OpenRecordingControl(); });
    connect(recordingControlAction, &QAction::triggered, this, [this] { OpenRecordingControl(); });
    connect(scheduledTasksButton, &QPushButton::clicked, this, [this] { OpenScheduledTasks(); });
    connect(scheduleMenuTasksAction, &QAction::triggered, this, [this] { OpenScheduledTasks(); });
    connect(toolsMenuTasksAction, &QAction::triggered, scheduleMenuTasksAction, &QAction::trigger);
    connect(openFolderButton, &QPushButton::clicked, this, [this] { OpenRecordingsFolder(); });
    connect(programHelpAction, &QAction::triggered, this, [this] { ShowProgramHelp(); });
    connect(aboutAction, &QAction::triggered, this, [this] { ShowAbout(); });
    updatePicture->installEventFilter(this);

    for (QAction* help : {mp3MenuHelpAction, encoderHelpAction}) {
        connect(help, &QAction::triggered, this, [this] {
            if (EncoderPresent())
                EncoderHelp();
            else
                ShowEncoderNotice();
        });
    }
    connect(deleteLastAddressAction, &QAction::triggered, this, [this] { DeleteLast(); });
    connect(deleteAllAddressesAction, &QAction::triggered, this, [this] { DeleteAll(); });
    // Picking an entry from the list plays it and saves it as the address.
    connect(addressBox, &QComboBox::activated, this, [this] {
        PlayStream(addressBox->currentText());
        SaveStreamAddress();
    });
    connect(&platform_.streamPlayer, &StreamPlayer::failed, this, &MainWindow::StreamFailed);
    connect(&platform_.streamPlayer, &StreamPlayer::playing, this, &MainWindow::StreamPlaying);
    connect(&platform_.streamPlayer, &StreamPlayer::titleChanged, this,
            [this](const QString& title) {
                recorder_.SetStreamTitle(title); // for the recording's tags
                goButton->setToolTip(TitleForTip(title));
                ShowStreamStatus(QStringLiteral("Playing: %1").arg(title), false);
            });
    connect(&platform_.streamPlayer, &StreamPlayer::stopped, this, [this](const QString& address) {
        recorder_.SetStationTag({});
        recorder_.SetStreamTitle({});
        goButton->setToolTip(QStringLiteral("Connect to Internet stream"));
        ShowStreamStatus(QStringLiteral("Ended: %1").arg(address), false);
    });
    // What a paste brings along besides the address (a line break, a tab)
    // is left out as it arrives.
    connect(addressBox, &QComboBox::editTextChanged, this, [this](const QString& text) {
        const QString clean = WithoutControlCharacters(text);
        if (clean != text)
            addressBox->setEditText(clean);
        else if (!startingUp_)
            setup_.TypeStreamAddress(clean);
    });
    connect(chooseFolderButton, &QPushButton::clicked, this, [this] { ChooseRecordingFolder(); });
    ConnectMeters();
    ConnectStationRecording();
    ConnectSetup();
}

// A recording that the settings files start has begun before the window was
// built; the window shows it.
void MainWindow::Load() {
    startingUp_ = true;
    PrepareMeters();
    LoadStreamList(); // before the address is shown: a first entry would take its place
    setup_.WriteBackMainFile();
    addressBox->setEditText(setup_.streamAddress());
    folderEdit->setText(recorder_.folder());
    ShowSetup();
    // A ticked conversion box without the encoder is unticked, and the
    // notice says where the encoder goes.
    if (setup_.convertToMp3() != Qt::Unchecked && !EncoderPresent())
        EncoderCheck();
    ListInputDevices();
    LoadInputChoice();
    StartStreamOnOpen();
    ShowRecorderState(recorder_.state());
    RecoverUnsavedRecordings(); // after a scheduled start has begun to record
    startingUp_ = false;
    if (endRequested_) {
        EndRun();
        return;
    }
    // Tall enough for every setting, on a small screen or at a large scale
    // as much as fits: the settings below the recording controls scroll then.
    const auto* scroller = findChild<QScrollArea*>(QStringLiteral("settingsScroller"));
    const int hidden = scroller->widget()->sizeHint().height() - scroller->sizeHint().height();
    roomyHeight_ = sizeHint().height() + std::max(0, hidden);
    resize(sizeHint().width(), roomyHeight_);
    ShowCentredOver(*this, nullptr);
}

// Logout, shutdown or Ctrl+C: a recording is saved first.
void MainWindow::EndRun() {
    endRequested_ = true;
    if (startingUp_)
        return; // start-up ends the run once it is done
    if (recorder_.busy()) {
        recorder_.Stop(); // ends the run once saved
        return;
    }
    EndAfterSave();
}

// Closes the window once nothing is left to save; at the end of the run, the
// program's other windows too.
void MainWindow::EndAfterSave() {
    if (run_.converting()) {
        // The MP3 of the recording just saved is written, and its result
        // told, first.
        connect(
            &run_, &RecordingRun::converted, this, [this] { EndAfterSave(); },
            Qt::SingleShotConnection);
        return;
    }
    closeAfterSave_ = false;
    close();
    if (endRequested_) {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    }
}

void MainWindow::Exit() {
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (recorder_.busy()) {
        // The recording is saved first; the window closes once it is.
        closeAfterSave_ = true;
        recorder_.Stop();
        if (recorder_.busy()) {
            event->ignore();
            return;
        }
    }
    CloseMeterInput();
    platform_.streamPlayer.Stop(); // whatever other windows stay open
    event->accept();
}

// Nothing waits for a click: the window goes on, and a recording with it.
void MainWindow::ShowMessage(const QString& text, Dialogs::Icon icon) {
    if (run_.Unattended())
        qWarning("%s", qPrintable(text)); // nobody may be there to read the box
    platform_.dialogs.ShowMessage(this, text, QStringLiteral("Tandix Audio Recorder"), icon,
                                  Dialogs::Wait::No);
}

// The large pictures are drawn when the window first shows, not when it is
// built: a scheduled start records before anything waits for them.
void MainWindow::showEvent(QShowEvent* event) {
    if (!banner->pixmap().isNull())
        return QWidget::showEvent(event);
    banner->setPixmap(SvgPixmap(QStringLiteral(":/resources/banner.svg"), {1040, 88}));
    background_ = SvgPixmap(QStringLiteral(":/resources/background.svg"), size());
    QWidget::showEvent(event);
}

// The background is drawn afresh for a new size once the window shows.
void MainWindow::resizeEvent(QResizeEvent* event) {
    if (!background_.isNull() && background_.size() != size())
        background_ = SvgPixmap(QStringLiteral(":/resources/background.svg"), size());
    // A window too short for every setting (a small screen, a large scale)
    // gives the banner's room to them.
    if (roomyHeight_ > 0)
        banner->setVisible(height() >= roomyHeight_);
    QWidget::resizeEvent(event);
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(rect(), background_);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A click on the small picture opens the update page.
    if (watched == updatePicture && event->type() == QEvent::MouseButtonRelease) {
        OpenUpdatePage();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
