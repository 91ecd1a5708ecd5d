#include "mainwindow.h"

#include "gui/encoderwindow/encoderwindow.h"
#include "gui/help/aboutbox.h"
#include "gui/help/helpwindow.h"
#include "gui/pictures/pictures.h"
#include "gui/recovery/recoverywindow.h"
#include "savingnotice.h"

#include "platform/clock.h"
#include "platform/commanddevice.h"
#include "platform/sleepinhibitor.h"
#include "platform/streamplayer.h"
#include "platform/waveinput.h"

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
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

MainWindow::MainWindow(Platform platform, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), platform_(std::move(platform)),
      cycle_([this](const QString& command) { return platform_.device.Send(command); },
             [this] { return platform_.clock.MonotonicMs(); }) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(ProgramIcon());
    setWindowTitle(QStringLiteral("Tandix Audio Recorder"));
    savingNotice_ = new SavingNotice();
    platform_.device.SetProgressObserver(
        [this](int percent) { savingNotice_->ShowProgress(percent); });
    platform_.device.SetEventObserver([this](const DeviceEvent& event) { DeviceReported(event); });
    BuildControls();
    BuildMenus();
    ConnectHandlers();
    connect(recordOnOpenBox, &QCheckBox::stateChanged, this, &MainWindow::recordOnOpenChanged);
    // The window has a fixed size: its layout's own, worked out when start-up
    // places the window (it needs the fonts, which take a while to load).
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

bool MainWindow::recordOnOpen() const {
    return recordOnOpenBox->isChecked();
}

void MainWindow::TickRecordOnOpen() {
    recordOnOpenBox->setChecked(true);
}

MainWindow::~MainWindow() {
    platform_.device.SetProgressObserver({});
    platform_.device.SetEventObserver({});
    delete recoveryWindow_;
    // The help window and the About box outlive the main window's closing,
    // not the program.
    delete aboutBox_;
    delete helpWindow_;
    delete encoderWindow_;
    delete savingNotice_;
}

// A handler that runs `action` as a command: held back while Stop saves.
std::function<void()> MainWindow::Command(std::function<void()> action) {
    return [this, action = std::move(action)] { cycle_.Run(action); };
}

// The Tools menu's items for a button do nothing while the button is disabled.
std::function<void()> MainWindow::CommandOfButton(const QPushButton* button,
                                                  std::function<void()> action) {
    return Command([button, action = std::move(action)] {
        if (button->isEnabled())
            action();
    });
}

void MainWindow::ConnectHandlers() {
    connect(recordButton, &QPushButton::clicked, this, Command([this] { Record(); }));
    connect(pauseButton, &QPushButton::clicked, this, Command([this] { Pause(); }));
    connect(stopButton, &QPushButton::clicked, this, Command([this] { Stop(); }));
    connect(recordAction, &QAction::triggered, this,
            CommandOfButton(recordButton, [this] { Record(); }));
    connect(pauseAction, &QAction::triggered, this,
            CommandOfButton(pauseButton, [this] { Pause(); }));
    connect(stopAction, &QAction::triggered, this, CommandOfButton(stopButton, [this] { Stop(); }));
    connect(exitAction, &QAction::triggered, this, Command([this] { Exit(); }));
    connect(goButton, &QPushButton::clicked, this, Command([this] { Go(); }));
    connect(encoderWindowAction, &QAction::triggered, this,
            Command([this] { ShowEncoderWindow(); }));
    connect(recordingControlButton, &QPushButton::clicked, this,
            Command([this] { OpenRecordingControl(); }));
    connect(recordingControlAction, &QAction::triggered, this,
            Command([this] { OpenRecordingControl(); }));
    connect(scheduledTasksButton, &QPushButton::clicked, this,
            Command([this] { OpenScheduledTasks(); }));
    connect(scheduleMenuTasksAction, &QAction::triggered, this,
            Command([this] { OpenScheduledTasks(); }));
    connect(toolsMenuTasksAction, &QAction::triggered, scheduleMenuTasksAction, &QAction::trigger);
    connect(openFolderButton, &QPushButton::clicked, this,
            Command([this] { OpenRecordingsFolder(); }));
    connect(programHelpAction, &QAction::triggered, this, Command([this] { ShowProgramHelp(); }));
    connect(aboutAction, &QAction::triggered, this, Command([this] { ShowAbout(); }));
    updatePicture->installEventFilter(this);

    for (QAction* help : {mp3MenuHelpAction, encoderHelpAction}) {
        connect(help, &QAction::triggered, this, Command([this] {
                    if (EncoderPresent())
                        EncoderHelp();
                    else
                        ShowEncoderNotice();
                }));
    }
    connect(deleteLastAddressAction, &QAction::triggered, this, Command([this] { DeleteLast(); }));
    connect(deleteAllAddressesAction, &QAction::triggered, this, Command([this] { DeleteAll(); }));
    // Picking an entry from the list plays it and saves it as the address.
    connect(addressBox, &QComboBox::activated, this, Command([this] {
                PlayStream(addressBox->currentText());
                SaveSettings();
            }));
    connect(&platform_.streamPlayer, &StreamPlayer::failed, this, &MainWindow::StreamFailed);
    connect(&platform_.streamPlayer, &StreamPlayer::playing, this,
            [this](const QString& address) { goButton->setToolTip(address); });
    connect(&platform_.streamPlayer, &StreamPlayer::titleChanged, this,
            [this](const QString& title) { goButton->setToolTip(TitleForTip(title)); });
    connect(&platform_.streamPlayer, &StreamPlayer::stopped, this,
            [this] { goButton->setToolTip(QStringLiteral("Connect to Internet stream")); });
    connect(chooseFolderButton, &QPushButton::clicked, this,
            Command([this] { ChooseRecordingFolder(); }));
    connect(elapsedTimer, &QTimer::timeout, this, &MainWindow::ElapsedTimerTick);
    for (QProgressBar* bar : {leftMeter, rightMeter})
        bar->installEventFilter(this);
    connect(&platform_.waveInput, &WaveInput::bufferReady, this, &MainWindow::ShowLevels);
    connect(meterWatchdog_, &QTimer::timeout, this, [this] {
        // The input stopped delivering: the meters stop and say so once.
        StopMeter();
        ShowMessage(QStringLiteral("Wave input device failed to open"), Dialogs::Icon::Critical);
    });

    // Settings: each handler runs when its control's value changes, by a
    // click or from code; an option's only when it becomes selected.
    for (QRadioButton* quality : {telephoneOption, radioOption, cdOption}) {
        connect(quality, &QRadioButton::toggled, this, [this](bool selected) {
            if (selected) {
                UpdateConvertOption();
                SaveSettings();
            }
        });
    }
    for (QRadioButton* channels : {monoOption, stereoOption}) {
        connect(channels, &QRadioButton::toggled, this, [this](bool selected) {
            if (selected)
                SaveSettings();
        });
    }
    connect(convertToMp3Box, &QCheckBox::stateChanged, this, &MainWindow::EncoderCheck);
    connect(recordOnOpenBox, &QCheckBox::stateChanged, this, &MainWindow::SaveSettings);
    connect(streamOnOpenBox, &QCheckBox::stateChanged, this, &MainWindow::SaveSettings);
    connect(minutesBox, &QComboBox::currentIndexChanged, this, &MainWindow::SaveSettings);
}

void MainWindow::CenterOnScreen() {
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = frameGeometry();
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());
    }
}

void MainWindow::Load() {
    startingUp_ = true;
    PrepareMeters();
    LoadSettings();
    LoadStreamList();
    ListInputDevices();
    ApplySettings();
    LoadInputChoice();
    cycle_.Prepare();
    StartStreamOnOpen();
    if (recordOnOpenBox->isChecked() && !endRequested_) {
        Record();
        EndScheduledRunAtChosenMinutes();
    } else {
        recordButton->setEnabled(true);
    }
    RecoverUnsavedRecordings(); // after a scheduled start has begun to record
    startingUp_ = false;
    // A damaged settings file is used as far as it reads, and rewritten only
    // when the user changes a setting.
    if (std::exchange(settingsChangedDuringStartUp_, false) && !held_.damaged())
        SaveSettings();
    if (endRequested_) {
        EndRun();
        return;
    }
    CenterOnScreen();
    show();
}

void MainWindow::EndRun() {
    endRequested_ = true;
    if (startingUp_) {
        // A message box of start-up gives way; start-up then ends the run.
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
        return;
    }
    close(); // saves a running recording, or once Stop has saved
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void MainWindow::Exit() {
    if (!recordButton->isEnabled())
        Stop();
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (cycle_.stopping()) {
        // Closed while Stop saves: the save finishes first, then the window closes.
        cycle_.CloseAfterStop();
        event->ignore();
        return;
    }
    if (!recordButton->isEnabled())
        Stop();
    CloseMeterInput();
    platform_.sleepInhibitor.Release();
    platform_.streamPlayer.Stop(); // whatever other windows stay open
    QCoreApplication::processEvents();
    event->accept();
}

void MainWindow::ShowMessage(const QString& text, Dialogs::Icon icon) {
    const Dialogs::Wait wait = Unattended() ? Dialogs::Wait::No : Dialogs::Wait::UntilClosed;
    if (wait == Dialogs::Wait::No)
        qWarning("%s", qPrintable(text)); // nobody may be there to read the box
    platform_.dialogs.ShowMessage(this, text, QStringLiteral("Tandix Audio Recorder"), icon, wait);
}

// A run that the settings file starts recording stays unattended while the
// box stays ticked; so does any recording that the box will end.
bool MainWindow::Unattended() const {
    if (startingUp_)
        return recordOnOpenInFile_;
    return recordOnOpenBox->isChecked() &&
           (recordOnOpenInFile_ || cycle_.stopping() || !recordButton->isEnabled());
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

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
}

// The window has no frame: it is moved by dragging its background.
void MainWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_)
        move(event->globalPosition().toPoint() - dragOffset_);
}

void MainWindow::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A press on either meter bar switches the meters; a click on the small
    // picture opens the update page.
    if ((watched == leftMeter || watched == rightMeter) &&
        event->type() == QEvent::MouseButtonPress) {
        cycle_.Run([this] {
            if (meterOn_)
                StopMeter();
            else
                StartMeter();
        });
        return true;
    }
    if (watched == updatePicture && event->type() == QEvent::MouseButtonRelease) {
        cycle_.Run([this] { OpenUpdatePage(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
