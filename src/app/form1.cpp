/*
 * Builds the recorder's frameless main window, wires its controls, menus and platform services
 * together, and runs its start-up and closing. Commands from buttons, menu items, the meter bars
 * and the update picture go through RunCommand, which queues them in heldBack_ while stopping_ is
 * set. The constructor builds controls, then menus, then connections, and registers callbacks on
 * the capture device that the destructor clears again. Load runs start-up in a fixed order:
 * settings, stream list, inputs, capture device, an optional recording start, recovery of unsaved
 * recordings, and only then placing and showing the window, unless an end was requested meanwhile.
 * Closing stops a running recording, closes the meter input, releases the sleep inhibitor and
 * stops the stream player.
 */
#include "form1.h"

#include "desktop/frmabout.h"
#include "desktop/mdiform1.h"
#include "form6.h"
#include "mp3/form3.h"
#include "pictures.h"
#include "recoverywindow.h"

#include "platform/commanddevice.h"
#include "platform/sleepinhibitor.h"
#include "platform/streamplayer.h"
#include "platform/waveinput.h"

#include "recorder/minutes.h"
#include "streams/streamaddress.h"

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

namespace {

// Panel fill for Frame1 and Frame2; the label colour becomes the window palette's text colour, so
// every caption inherits it unless it sets its own, as lblTimer does.
const QColor kPanelColour(174, 184, 189);
const QColor kLabelColour(0, 0, 128);
const QColor kTimerColour(34, 220, 253);
// A 28 px picture in a 40 px button leaves a 6 px border on each side.
constexpr int kPictureButtonSize = 40;
constexpr int kPictureSize = 28;

// Renders ":/resources/<picture>.svg" at 28×28 as the icon of a fixed 40×40 button; for example
// "record" reads ":/resources/record.svg".
QPushButton* PictureButton(QWidget* parent, const QString& name, const QString& picture,
                           const QString& tip) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(SvgPixmap(QStringLiteral(":/resources/%1.svg").arg(picture),
                                    {kPictureSize, kPictureSize})));
    button->setIconSize({kPictureSize, kPictureSize});
    button->setFixedSize(kPictureButtonSize, kPictureButtonSize);
    button->setToolTip(tip);
    return button;
}

QLabel* Caption(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Names a widget and hands back the same pointer with its own type, so a widget can be created,
// named and stored in one expression.
template <typename Widget> Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A textless 150×12 bar; ConnectHandlers installs an event filter on it so that a press toggles
// the meters.
QProgressBar* Meter(QWidget* parent, const char* name, const QString& tip) {
    auto* bar = Named(new QProgressBar(parent), name);
    bar->setTextVisible(false);
    bar->setFixedSize(150, 12);
    bar->setToolTip(tip);
    return bar;
}

} // namespace

// BuildControls must come before BuildMenus and the size constraint, because both use the root
// layout it creates; ConnectHandlers comes last because it connects actions that BuildMenus
// creates.
Form1::Form1(Platform platform, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), platform_(std::move(platform)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(ProgramIcon());
    setWindowTitle(QStringLiteral("Tandix Audio Recorder"));
    // Created without a parent, so it is a separate top-level window that the destructor deletes.
    form6_ = new Form6();
    // Both callbacks capture this, which is why the destructor replaces them with empty ones
    // before anything is deleted.
    platform_.device.SetProgressObserver([this](int percent) { form6_->ShowProgress(percent); });
    platform_.device.SetEventObserver([this](const DeviceEvent& event) { DeviceReported(event); });
    BuildControls();
    BuildMenus();
    ConnectHandlers();
    // The window has a fixed size: its layout's own, worked out when start-up
    // places the window (it needs the fonts, which take a while to load).
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Clearing the device's callbacks first keeps the device from calling into a window that is being
// destroyed; the windows deleted after have no Qt parent, so nothing else would free them.
Form1::~Form1() {
    platform_.device.SetProgressObserver({});
    platform_.device.SetEventObserver({});
    delete recoveryWindow_;
    // The help window and the About box outlive the main window's closing,
    // not the program.
    delete frmAbout_;
    delete mdiForm1_;
    delete form3_;
    delete form6_;
}

void Form1::BuildControls() {
    QPalette labels = palette();
    labels.setColor(QPalette::WindowText, kLabelColour);
    setPalette(labels);

    Picture1 = Named(new QLabel(this), "Picture1");
    Picture1->setScaledContents(true);
    // The banner is scaled to whatever width the body layout gives the window, so a wide banner
    // pixmap cannot widen the fixed-size window.
    Picture1->setSizePolicy(QSizePolicy::Ignored,
                            QSizePolicy::Fixed); // the window's width, not the picture's
    Picture1->setFixedHeight(44);

    // Transport, elapsed time and meters.
    Command2 = PictureButton(this, "Command2", "record", QStringLiteral("Record"));
    Command1 = PictureButton(this, "Command1", "pause", QStringLiteral("Pause"));
    Command3 = PictureButton(this, "Command3", "stop", QStringLiteral("Stop"));
    Command1->setAutoFillBackground(true);
    // Pause and Stop start disabled. Elsewhere in this file a disabled Record button is read as "a
    // recording is running" (Exit, closeEvent, Unattended).
    Command1->setEnabled(false);
    Command3->setEnabled(false);
    Label1 = Caption(this, "Label1", QStringLiteral("Recorded Time:"));
    lblTimer = Caption(this, "lblTimer", QStringLiteral(":00"));
    lblTimer->setAlignment(Qt::AlignCenter);
    lblTimer->setFont(QFont(QStringLiteral("MS Sans Serif"), 18, QFont::Bold));
    lblTimer->setToolTip(QStringLiteral("Elapsed recorded time"));
    lblTimer->setMinimumWidth(90);
    QPalette timer = lblTimer->palette();
    timer.setColor(QPalette::WindowText, kTimerColour);
    lblTimer->setPalette(timer);
    // Lets the background pixmap drawn by paintEvent show through behind the elapsed time.
    lblTimer->setAttribute(Qt::WA_TranslucentBackground);

    ProgressBar1 =
        Meter(this, "ProgressBar1",
              QStringLiteral("Left channel volume meter. Click to toggle meter on/off."));
    ProgressBar2 =
        Meter(this, "ProgressBar2",
              QStringLiteral("Right channel volume meter. Click to toggle meter on/off."));
    lblL = Caption(this, "lblL", QStringLiteral("L"));
    Label8 = Caption(this, "Label8", QStringLiteral("R"));
    cmdSoundCtrl = PictureButton(
        this, "cmdSoundCtrl", "recordingcontrol",
        QStringLiteral("Recording Control - Select the recording source and adjust volume "
                       "levels for proper modulation."));

    // Minutes, quality and channels.
    Label4 = Caption(this, "Label4", QStringLiteral("Number of minutes to record:"));
    cmbMinutes = Named(new QComboBox(this), "cmbMinutes");
    // No entry is selected until the loaded settings choose one.
    cmbMinutes->addItems(MinutesEntries());
    cmbMinutes->setCurrentIndex(-1);
    cmbMinutes->setMaxVisibleItems(20);
    cmbMinutes->setMinimumWidth(80);
    Label6 = Caption(this, "Label6", QStringLiteral("Recording Quality"));

    Frame1 = Named(new QFrame(this), "Frame1");
    Option1 = Named(new QRadioButton(QStringLiteral("Telephone "), Frame1), "Option1");
    Option2 = Named(new QRadioButton(QStringLiteral("Radio "), Frame1), "Option2");
    Option3 = Named(new QRadioButton(QStringLiteral("CD "), Frame1), "Option3");
    Option3->setToolTip(QStringLiteral("Use this option if you intend on creating MP3 files. "));
    Option3->setChecked(true);
    Check1 = Named(new QCheckBox(QStringLiteral("Convert to MP3 after recording stops."), Frame1),
                   "Check1");
    // The checkbox keeps its space while hidden, so the quality panel does not change height when
    // the box is shown or hidden.
    QSizePolicy keepPlace = Check1->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    Check1->setSizePolicy(keepPlace);
    Check1->setVisible(false);

    // A plain panel with its caption: a group box would load the fonts before
    // a scheduled start has begun recording.
    Frame2 = Named(new QFrame(this), "Frame2");
    Frame2Caption = Caption(Frame2, "Frame2Caption", QStringLiteral("Mono/Stereo"));
    Option4 = Named(new QRadioButton(QStringLiteral("Mono"), Frame2), "Option4");
    Option5 = Named(new QRadioButton(QStringLiteral("Stereo"), Frame2), "Option5");
    Option5->setChecked(true);
    // Both panels get the panel colour; autoFillBackground is needed for the Window colour to be
    // painted at all.
    for (QWidget* panel : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame2)}) {
        QPalette colours = panel->palette();
        colours.setColor(QPalette::Window, kPanelColour);
        panel->setPalette(colours);
        panel->setAutoFillBackground(true);
    }

    // Recording folder.
    Sa = Caption(this, "Sa", QStringLiteral("Save Recordings to this Folder:"));
    Text2 = Named(new QLineEdit(this), "Text2");
    // The folder is only changed through Command5's chooser, never by typing.
    Text2->setReadOnly(true);
    Command5 =
        PictureButton(this, "Command5", "folder",
                      QStringLiteral("Select the folder where you want your recordings saved."));
    cmdPlay = PictureButton(this, "cmdPlay", "openfolder",
                            QStringLiteral("Open the folder where recordings are saved."));

    // Scheduled recordings.
    Label7 = Caption(this, "Label7", QStringLiteral("Scheduled Recordings"));
    cmdScheduledTasks =
        PictureButton(this, "cmdScheduledTasks", "scheduledtasks",
                      QStringLiteral("To schedule a recording, click Add Scheduled Task once the "
                                     "Scheduled Tasks window opens and "
                                     "select Tandix Audio Recorder. See the Help menu, or the "
                                     "support page of our web site, for "
                                     "details."));
    // One tip shared by the caption, the checkbox and its label, so hovering over any of them
    // explains the box.
    const QString scheduledTip = QStringLiteral("Check this box if you scheduled a recording.");
    Label11 = Caption(this, "Label11", QStringLiteral("Schedule a recording"));
    Label11->setToolTip(scheduledTip);
    Check2 = Named(new QCheckBox(this), "Check2");
    Check2->setToolTip(scheduledTip);
    Label2 = Caption(this, "Label2", QStringLiteral("Start recording when Audio Recorder opens"));
    Label2->setToolTip(scheduledTip);
    Label2->setBuddy(Check2);
    const QString streamTip = QStringLiteral("Check this box to start playing the Internet stream "
                                             "(shown below) when the Audio Recorder loads.");
    Check3 = Named(new QCheckBox(this), "Check3");
    Check3->setToolTip(streamTip);
    Label3 = Caption(this, "Label3", QStringLiteral("Start stream when Audio Recorder opens"));
    Label3->setToolTip(streamTip);
    Label3->setBuddy(Check3);

    // Internet streams.
    Label5 = Caption(this, "Label5", QStringLiteral("Internet Stream Address"));
    cboURL = Named(new QComboBox(this), "cboURL");
    cboURL->setEditable(true);
    // Pressing Enter in the editable box does not add the typed text to the list.
    cboURL->setInsertPolicy(QComboBox::NoInsert);
    // The box keeps what was typed: no completion that replaces it, and an
    // entry matches only in the same letter case.
    cboURL->setCompleter(nullptr);
    cboURL->setToolTip(QStringLiteral(
        "Enter the Internet Stream Address or a path to a file in this box. For help on "
        "locating an address, please see the Help menu."));
    // Sized by the window, never by the address it holds.
    cboURL->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With this policy the box's width comes from a minimum of 36 characters plus icon, not from
    // the current address.
    cboURL->setMinimumContentsLength(36);
    cmdGo = Named(new QPushButton(QStringLiteral("Go"), this), "cmdGo");
    cmdGo->setToolTip(QStringLiteral("Connect to Internet stream"));
    wBrowser = Named(new QFrame(this), "wBrowser");
    wBrowser->setFixedSize(9, 9);
    lblStreamStatus = Named(new QLabel(this), "lblStreamStatus");
    // Dark red text for stream failures; the Ignored width keeps a long message from growing the
    // fixed-size window.
    QPalette failure = lblStreamStatus->palette();
    failure.setColor(QPalette::WindowText, QColor(160, 0, 0));
    lblStreamStatus->setPalette(failure);
    lblStreamStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Image1 = Named(new QLabel(this), "Image1");
    Image1->setPixmap(SvgPixmap(QStringLiteral(":/resources/update.svg"), {24, 24}));
    Image1->setCursor(ProgramCursor());
    Image1->setToolTip(QStringLiteral(
        "Click here to check for updates, and to support Tandix Audio Recorder through "
        "our web site."));
    Combo1 = Named(new QComboBox(this), "Combo1");
    Combo1->setVisible(false);

    // One-second ticks drive Timer2Tick; with the coarse type the per-tick error would add up over
    // a long recording.
    Timer2 = Named(new QTimer(this), "Timer2");
    Timer2->setInterval(1000);
    Timer2->setTimerType(Qt::PreciseTimer); // a coarse timer may drift by 5 % a tick
    // If this single-shot timer runs out after 1 s, its handler in ConnectHandlers stops the
    // meters and reports the input as failed.
    meterWatchdog_ = new QTimer(this);
    meterWatchdog_->setSingleShot(true);
    meterWatchdog_->setInterval(1000);

    // Layout.
    auto* frame1Layout = new QVBoxLayout(Frame1);
    frame1Layout->addWidget(Option1);
    frame1Layout->addWidget(Option2);
    frame1Layout->addWidget(Option3);
    frame1Layout->addWidget(Check1);
    auto* frame2Layout = new QVBoxLayout(Frame2);
    frame2Layout->addWidget(Frame2Caption);
    frame2Layout->addWidget(Option4);
    frame2Layout->addWidget(Option5);
    frame2Layout->addStretch();

    // L and R captions sit in column 0 beside their bars in column 1.
    auto* meters = new QGridLayout;
    meters->addWidget(lblL, 0, 0);
    meters->addWidget(ProgressBar1, 0, 1);
    meters->addWidget(Label8, 1, 0);
    meters->addWidget(ProgressBar2, 1, 1);

    // The stretch after the time pushes the meters and the recording-control button to the right
    // edge.
    auto* transport = new QHBoxLayout;
    transport->addWidget(Command2);
    transport->addWidget(Command1);
    transport->addWidget(Command3);
    transport->addSpacing(12);
    transport->addWidget(Label1);
    transport->addWidget(lblTimer);
    transport->addStretch();
    transport->addLayout(meters);
    transport->addWidget(cmdSoundCtrl);

    auto* minutes = new QHBoxLayout;
    minutes->addWidget(Label4);
    minutes->addWidget(cmbMinutes);
    minutes->addStretch();

    auto* quality = new QVBoxLayout;
    quality->addWidget(Label6);
    quality->addWidget(Frame1);
    auto* options = new QHBoxLayout;
    options->addLayout(quality);
    // Frame2 sits at the bottom of the row, so it lines up with Frame1 and not with the "Recording
    // Quality" caption above it.
    options->addWidget(Frame2, 0, Qt::AlignBottom);
    options->addStretch();

    auto* folder = new QHBoxLayout;
    folder->addWidget(Text2);
    folder->addWidget(Command5);
    folder->addWidget(cmdPlay);

    auto* startRecording = new QHBoxLayout;
    startRecording->addWidget(Check2);
    startRecording->addWidget(Label2);
    startRecording->addStretch();
    auto* startStream = new QHBoxLayout;
    startStream->addWidget(Check3);
    startStream->addWidget(Label3);
    startStream->addStretch();
    auto* scheduleBoxes = new QVBoxLayout;
    scheduleBoxes->addWidget(Label11);
    scheduleBoxes->addLayout(startRecording);
    scheduleBoxes->addLayout(startStream);
    auto* schedule = new QHBoxLayout;
    schedule->addWidget(cmdScheduledTasks, 0, Qt::AlignTop);
    schedule->addLayout(scheduleBoxes);

    auto* stream = new QHBoxLayout;
    // Stretch factor 1 gives the address box all spare width in the row.
    stream->addWidget(cboURL, 1);
    stream->addWidget(cmdGo);
    stream->addWidget(wBrowser);
    stream->addWidget(Image1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 6, 14, 12);
    body->addLayout(transport);
    body->addSpacing(6);
    body->addLayout(minutes);
    body->addSpacing(4);
    body->addLayout(options);
    body->addSpacing(8);
    body->addWidget(Sa);
    body->addLayout(folder);
    body->addSpacing(8);
    body->addWidget(Label7);
    body->addLayout(schedule);
    body->addSpacing(8);
    body->addWidget(Label5);
    body->addLayout(stream);
    body->addWidget(lblStreamStatus);
    body->addWidget(Combo1);

    // Zero margins and spacing let the banner reach the window edges; only the body has margins.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(Picture1);
    root->addLayout(body);
}

// Puts the menu bar on the root layout, so this must run after BuildControls. The add helper names
// each action so it can be found by name.
void Form1::BuildMenus() {
    menuBar = new QMenuBar(this);
    layout()->setMenuBar(menuBar);
    auto add = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    QMenu* file = Named(menuBar->addMenu(QStringLiteral("&File")), "File");
    eXIT = add(file, "eXIT", QStringLiteral("Exit"));
    QMenu* advanced = Named(menuBar->addMenu(QStringLiteral("&MP3")), "Advanced");
    MP3Expert = add(advanced, "MP3Expert", QStringLiteral("&MP3 Encoder..."));
    mp3help = add(advanced, "mp3help", QStringLiteral("MP3 Encoder &Help..."));
    QMenu* tools = Named(menuBar->addMenu(QStringLiteral("&Tools")), "tools");
    scheduler = add(tools, "scheduler", QStringLiteral("&Windows Scheduled Tasks..."));
    del_last =
        add(tools, "del_last", QStringLiteral("&Delete last Internet Stream Address on list"));
    clear = add(tools, "clear", QStringLiteral("Delete &all Internet Stream Addresses"));
    reccontrol = add(tools, "reccontrol", QStringLiteral("Recording  &Control..."));
    record = add(tools, "record", QStringLiteral("&Record"));
    pause = add(tools, "pause", QStringLiteral("&Pause"));
    stop = add(tools, "stop", QStringLiteral("&Stop"));
    inputMenu = Named(tools->addMenu(QStringLiteral("Recording &Input")), "inputMenu");
    // The input list is rebuilt each time the menu opens, so it reflects the devices present at
    // that moment.
    connect(inputMenu, &QMenu::aboutToShow, this, &Form1::FillInputMenu);
    QMenu* sched = Named(menuBar->addMenu(QStringLiteral("&Schedule")), "sched");
    task = add(sched, "task", QStringLiteral("&Windows Scheduled Tasks..."));
    QMenu* help = Named(menuBar->addMenu(QStringLiteral("&Help")), "help");
    helpfile = add(help, "helpfile", QStringLiteral("&Tandix Audio Recorder Help..."));
    MP3EncoderHelp = add(help, "MP3EncoderHelp", QStringLiteral("&MP3 Encoder Help..."));
    About = add(help, "About", QStringLiteral("&About Tandix Audio Recorder..."));
}

// A handler that runs `action` as a command: held back while Stop saves.
std::function<void()> Form1::Command(std::function<void()> action) {
    // The returned handler decides only when triggered whether the action runs now or is queued
    // behind a save in progress.
    return [this, action = std::move(action)] { RunCommand(action); };
}

// The Tools menu's items for a button do nothing while the button is disabled.
std::function<void()> Form1::CommandOfButton(const QPushButton* button,
                                             std::function<void()> action) {
    // The enabled check runs when the command actually runs, possibly after being held back, so it
    // sees the button's state at that time.
    return Command([button, action = std::move(action)] {
        if (button->isEnabled())
            action();
    });
}

void Form1::ConnectHandlers() {
    connect(Command2, &QPushButton::clicked, this, Command([this] { Record(); }));
    connect(Command1, &QPushButton::clicked, this, Command([this] { Pause(); }));
    connect(Command3, &QPushButton::clicked, this, Command([this] { Stop(); }));
    connect(record, &QAction::triggered, this, CommandOfButton(Command2, [this] { Record(); }));
    connect(pause, &QAction::triggered, this, CommandOfButton(Command1, [this] { Pause(); }));
    connect(stop, &QAction::triggered, this, CommandOfButton(Command3, [this] { Stop(); }));
    connect(eXIT, &QAction::triggered, this, Command([this] { Exit(); }));
    connect(cmdGo, &QPushButton::clicked, this, Command([this] { Go(); }));
    connect(MP3Expert, &QAction::triggered, this, Command([this] { ShowEncoderWindow(); }));
    connect(cmdSoundCtrl, &QPushButton::clicked, this, Command([this] { OpenRecordingControl(); }));
    connect(reccontrol, &QAction::triggered, this, Command([this] { OpenRecordingControl(); }));
    connect(cmdScheduledTasks, &QPushButton::clicked, this,
            Command([this] { OpenScheduledTasks(); }));
    connect(task, &QAction::triggered, this, Command([this] { OpenScheduledTasks(); }));
    // The Tools item re-triggers the Schedule menu's item, so both reach OpenScheduledTasks
    // through a single handler.
    connect(scheduler, &QAction::triggered, task, &QAction::trigger);
    connect(cmdPlay, &QPushButton::clicked, this, Command([this] { OpenRecordingsFolder(); }));
    connect(helpfile, &QAction::triggered, this, Command([this] { ShowProgramHelp(); }));
    connect(About, &QAction::triggered, this, Command([this] { ShowAbout(); }));
    Image1->installEventFilter(this);

    // Both help items show the encoder's help when the encoder is present and a notice otherwise.
    for (QAction* help : {mp3help, MP3EncoderHelp}) {
        connect(help, &QAction::triggered, this, Command([this] {
                    if (EncoderPresent())
                        EncoderHelp();
                    else
                        ShowEncoderNotice();
                }));
    }
    connect(del_last, &QAction::triggered, this, Command([this] { DeleteLast(); }));
    connect(clear, &QAction::triggered, this, Command([this] { DeleteAll(); }));
    // Picking an entry from the list plays it and saves it as the address.
    connect(cboURL, &QComboBox::activated, this, Command([this] {
                PlayStream(cboURL->currentText());
                SaveSettings();
            }));
    // The Go button's tooltip follows the player: the address when playing, the stream title when
    // one arrives, and the default text once stopped.
    connect(&platform_.streamPlayer, &StreamPlayer::failed, this, &Form1::StreamFailed);
    connect(&platform_.streamPlayer, &StreamPlayer::playing, this,
            [this](const QString& address) { cmdGo->setToolTip(address); });
    connect(&platform_.streamPlayer, &StreamPlayer::titleChanged, this,
            [this](const QString& title) { cmdGo->setToolTip(TitleForTip(title)); });
    connect(&platform_.streamPlayer, &StreamPlayer::stopped, this,
            [this] { cmdGo->setToolTip(QStringLiteral("Connect to Internet stream")); });
    connect(Command5, &QPushButton::clicked, this, Command([this] { ChooseRecordingFolder(); }));
    connect(Timer2, &QTimer::timeout, this, &Form1::Timer2Tick);
    for (QProgressBar* bar : {ProgressBar1, ProgressBar2})
        bar->installEventFilter(this);
    connect(&platform_.waveInput, &WaveInput::bufferReady, this, &Form1::ShowLevels);
    connect(meterWatchdog_, &QTimer::timeout, this, [this] {
        // The input stopped delivering: the meters stop and say so once.
        StopMeter();
        ShowMessage(QStringLiteral("Wave input device failed to open"), Dialogs::Icon::Critical);
    });

    // Settings: each handler runs when its control's value changes, by a
    // click or from code; an option's only when it becomes selected.
    for (QRadioButton* quality : {Option1, Option2, Option3}) {
        // toggled fires on both the option being cleared and the one being selected; going from
        // Telephone to CD emits false on Option1 and true on Option3, so settings are saved once.
        connect(quality, &QRadioButton::toggled, this, [this](bool selected) {
            if (selected) {
                UpdateConvertOption();
                SaveSettings();
            }
        });
    }
    for (QRadioButton* channels : {Option4, Option5}) {
        connect(channels, &QRadioButton::toggled, this, [this](bool selected) {
            if (selected)
                SaveSettings();
        });
    }
    // The MP3 box goes through EncoderCheck rather than straight to SaveSettings.
    connect(Check1, &QCheckBox::stateChanged, this, &Form1::EncoderCheck);
    connect(Check2, &QCheckBox::stateChanged, this, &Form1::SaveSettings);
    connect(Check3, &QCheckBox::stateChanged, this, &Form1::SaveSettings);
    connect(cmbMinutes, &QComboBox::currentIndexChanged, this, &Form1::SaveSettings);
}

// adjustSize first, so frameGeometry has the layout's fixed size before centring. Without a
// primary screen the window stays where it is.
void Form1::CenterOnScreen() {
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = frameGeometry();
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());
    }
}

// Runs start-up in order: settings before they are applied, the input choice after the devices are
// listed, and the capture device prepared before a scheduled Record.
void Form1::Load() {
    startingUp_ = true;
    lastRecordingName_ = QStringLiteral("empty");
    PrepareMeters();
    LoadSettings();
    LoadStreamList();
    ListInputDevices();
    ApplySettings();
    LoadInputChoice();
    PrepareCaptureDevice();
    paused_ = false;
    StartStreamOnOpen();
    // A recording starts at once only if the loaded settings ticked "start recording" and no end
    // request arrived during the steps above.
    if (Check2->isChecked() && !endRequested_) {
        Record();
        EndScheduledRunAtChosenMinutes();
    } else {
        Command2->setEnabled(true);
    }
    RecoverUnsavedRecordings(); // after a scheduled start has begun to record
    startingUp_ = false;
    // A damaged settings file is used as far as it reads, and rewritten only
    // when the user changes a setting.
    if (std::exchange(settingsChangedDuringStartUp_, false) && !held_.damaged())
        SaveSettings();
    // An end requested during start-up is carried out here, once startingUp_ is false, so the
    // window is never shown.
    if (endRequested_) {
        EndRun();
        return;
    }
    CenterOnScreen();
    show();
}

// During start-up this only sets the flag and closes any open message box, so that Load can finish
// and call EndRun again.
void Form1::EndRun() {
    endRequested_ = true;
    if (startingUp_) {
        // A message box of start-up gives way; start-up then ends the run.
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
        return;
    }
    close(); // saves a running recording, or once Stop has saved
    // Closes the other top-level windows as well, such as the progress window, before the event
    // loop is asked to quit.
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

// A disabled Record button means a recording is running, so Stop saves it before the window
// closes.
void Form1::Exit() {
    if (!Command2->isEnabled())
        Stop();
    close();
}

// While Stop is saving, the close is refused and remembered in closeAfterStop_.
void Form1::closeEvent(QCloseEvent* event) {
    if (stopping_) {
        // Closed while Stop saves: the save finishes first, then the window closes.
        closeAfterStop_ = true;
        event->ignore();
        return;
    }
    if (!Command2->isEnabled())
        Stop();
    CloseMeterInput();
    platform_.sleepInhibitor.Release();
    platform_.streamPlayer.Navigate(QString()); // whatever other windows stay open
    // Pending events from the calls above are handled before the close is accepted.
    QCoreApplication::processEvents();
    event->accept();
}

// When nobody may be present, the box does not wait to be closed and the text also goes to the
// log.
void Form1::ShowMessage(const QString& text, Dialogs::Icon icon) {
    const Dialogs::Wait wait = Unattended() ? Dialogs::Wait::No : Dialogs::Wait::UntilClosed;
    if (wait == Dialogs::Wait::No)
        qWarning("%s", qPrintable(text)); // nobody may be there to read the box
    platform_.dialogs.ShowMessage(this, text, QStringLiteral("Tandix Audio Recorder"), icon, wait);
}

// A run that the settings file starts recording stays unattended while the
// box stays ticked; so does any recording that the box will end.
bool Form1::Unattended() const {
    // During start-up only the settings file's record-on-open value counts. After it, with the box
    // ticked: a run started from the file, a Stop in progress or a running recording (Record
    // disabled) is unattended, while an idle window opened by hand is not.
    if (startingUp_)
        return recordOnOpenInFile_;
    return Check2->isChecked() && (recordOnOpenInFile_ || stopping_ || !Command2->isEnabled());
}

// Commands arriving while Stop saves are queued in arrival order rather than dropped.
void Form1::RunCommand(const std::function<void()>& command) {
    if (stopping_)
        heldBack_.append(command);
    else
        command();
}

// The large pictures are drawn when the window first shows, not when it is
// built: a scheduled start records before anything waits for them.
void Form1::showEvent(QShowEvent* event) {
    // Only the first show renders the banner and background; later shows find Picture1 already
    // holding a pixmap. The background takes the window's size, which the fixed-size layout keeps
    // constant.
    if (!Picture1->pixmap().isNull())
        return QWidget::showEvent(event);
    Picture1->setPixmap(SvgPixmap(QStringLiteral(":/resources/banner.svg"), {1040, 88}));
    background_ = SvgPixmap(QStringLiteral(":/resources/background.svg"), size());
    QWidget::showEvent(event);
}

// Draws the background rendered at first show at the window's top-left corner; the widgets paint
// on top.
void Form1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
}

// The window has no frame: it is moved by dragging its background.
void Form1::mousePressEvent(QMouseEvent* event) {
    // Only the left button drags. When the window system cannot move the window itself, a manual
    // drag begins.
    if (event->button() != Qt::LeftButton)
        return;
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    dragging_ = true;
    // The offset from the window's corner to the cursor: cursor at (500,300) with the corner at
    // (400,250) gives (100,50); a later cursor at (520,330) moves the window to (420,280).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_)
        move(event->globalPosition().toPoint() - dragOffset_);
}

void Form1::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}

// Returning true consumes the press or release, so the bar or picture does not handle it further;
// both actions go through RunCommand and are held back while Stop saves.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // A press on either meter bar switches the meters; a click on the small
    // picture opens the update page.
    if ((watched == ProgressBar1 || watched == ProgressBar2) &&
        event->type() == QEvent::MouseButtonPress) {
        RunCommand([this] {
            if (meterOn_)
                StopMeter();
            else
                StartMeter();
        });
        return true;
    }
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        RunCommand([this] { OpenUpdatePage(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
