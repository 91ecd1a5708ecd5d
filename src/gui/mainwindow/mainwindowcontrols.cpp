// The main window's controls and menus, and where they sit.
#include "mainwindow.h"

#include "gui/encoderwindow/encoderwindow.h"
#include "gui/help/aboutbox.h"
#include "gui/help/helpwindow.h"
#include "gui/pictures/pictures.h"
#include "gui/recovery/recoverywindow.h"
#include "savingnotice.h"

#include "core/system/sleepinhibitor.h"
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

namespace {

const QColor kPanelColour(174, 184, 189);
const QColor kLabelColour(0, 0, 128);
const QColor kTimerColour(34, 220, 253);
constexpr int kPictureButtonSize = 40;
constexpr int kPictureSize = 28;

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

template <typename Widget> Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QProgressBar* Meter(QWidget* parent, const char* name, const QString& tip) {
    auto* bar = Named(new QProgressBar(parent), name);
    bar->setTextVisible(false);
    bar->setFixedSize(150, 12);
    bar->setToolTip(tip);
    return bar;
}

} // namespace

void MainWindow::BuildControls() {
    QPalette labels = palette();
    labels.setColor(QPalette::WindowText, kLabelColour);
    setPalette(labels);

    banner = Named(new QLabel(this), "banner");
    banner->setScaledContents(true);
    banner->setSizePolicy(QSizePolicy::Ignored,
                          QSizePolicy::Fixed); // the window's width, not the picture's
    banner->setFixedHeight(44);

    // Transport, elapsed time and meters.
    recordButton = PictureButton(this, "recordButton", "record", QStringLiteral("Record"));
    pauseButton = PictureButton(this, "pauseButton", "pause", QStringLiteral("Pause"));
    stopButton = PictureButton(this, "stopButton", "stop", QStringLiteral("Stop"));
    pauseButton->setAutoFillBackground(true);
    pauseButton->setEnabled(false);
    stopButton->setEnabled(false);
    recordedTimeCaption = Caption(this, "recordedTimeCaption", QStringLiteral("Recorded Time:"));
    elapsedLabel = Caption(this, "elapsedLabel", QStringLiteral(":00"));
    elapsedLabel->setAlignment(Qt::AlignCenter);
    // The desktop's own typeface, large and bold.
    QFont elapsedFont = elapsedLabel->font();
    elapsedFont.setPointSize(18);
    elapsedFont.setBold(true);
    elapsedLabel->setFont(elapsedFont);
    elapsedLabel->setToolTip(QStringLiteral("Elapsed recorded time"));
    elapsedLabel->setMinimumWidth(90);
    QPalette timer = elapsedLabel->palette();
    timer.setColor(QPalette::WindowText, kTimerColour);
    elapsedLabel->setPalette(timer);
    elapsedLabel->setAttribute(Qt::WA_TranslucentBackground);

    leftMeter = Meter(this, "leftMeter",
                      QStringLiteral("Left channel volume meter. Click to toggle meter on/off."));
    rightMeter = Meter(this, "rightMeter",
                       QStringLiteral("Right channel volume meter. Click to toggle meter on/off."));
    leftMeterCaption = Caption(this, "leftMeterCaption", QStringLiteral("L"));
    rightMeterCaption = Caption(this, "rightMeterCaption", QStringLiteral("R"));
    recordingControlButton = PictureButton(
        this, "recordingControlButton", "recordingcontrol",
        QStringLiteral("Recording Control - Select the recording source and adjust volume "
                       "levels for proper modulation."));

    // Minutes, quality and channels.
    minutesCaption =
        Caption(this, "minutesCaption", QStringLiteral("Number of minutes to record:"));
    minutesBox = Named(new QComboBox(this), "minutesBox");
    minutesBox->addItems(MinutesEntries());
    minutesBox->setCurrentIndex(-1);
    minutesBox->setMaxVisibleItems(20);
    minutesBox->setMinimumWidth(80);
    qualityCaption = Caption(this, "qualityCaption", QStringLiteral("Recording Quality"));

    qualityPanel = Named(new QFrame(this), "qualityPanel");
    telephoneOption =
        Named(new QRadioButton(QStringLiteral("Telephone "), qualityPanel), "telephoneOption");
    radioOption = Named(new QRadioButton(QStringLiteral("Radio "), qualityPanel), "radioOption");
    cdOption = Named(new QRadioButton(QStringLiteral("CD "), qualityPanel), "cdOption");
    cdOption->setToolTip(QStringLiteral("Use this option if you intend on creating MP3 files. "));
    cdOption->setChecked(true);
    convertToMp3Box =
        Named(new QCheckBox(QStringLiteral("Convert to MP3 after recording stops."), qualityPanel),
              "convertToMp3Box");
    // Hidden, it leaves no empty band in the panel.
    convertToMp3Box->setVisible(false);

    // A plain panel with its caption: a group box would load the fonts before
    // a scheduled start has begun recording.
    channelsPanel = Named(new QFrame(this), "channelsPanel");
    channelsCaption = Caption(channelsPanel, "channelsCaption", QStringLiteral("Mono/Stereo"));
    monoOption = Named(new QRadioButton(QStringLiteral("Mono"), channelsPanel), "monoOption");
    stereoOption = Named(new QRadioButton(QStringLiteral("Stereo"), channelsPanel), "stereoOption");
    stereoOption->setChecked(true);
    for (QWidget* panel :
         {static_cast<QWidget*>(qualityPanel), static_cast<QWidget*>(channelsPanel)}) {
        QPalette colours = panel->palette();
        colours.setColor(QPalette::Window, kPanelColour);
        panel->setPalette(colours);
        panel->setAutoFillBackground(true);
    }

    // Recording folder.
    folderCaption =
        Caption(this, "folderCaption", QStringLiteral("Save Recordings to this Folder:"));
    folderEdit = Named(new QLineEdit(this), "folderEdit");
    folderEdit->setReadOnly(true);
    chooseFolderButton =
        PictureButton(this, "chooseFolderButton", "folder",
                      QStringLiteral("Select the folder where you want your recordings saved."));
    openFolderButton = PictureButton(this, "openFolderButton", "openfolder",
                                     QStringLiteral("Open the folder where recordings are saved."));

    // Scheduled recordings.
    scheduledCaption = Caption(this, "scheduledCaption", QStringLiteral("Scheduled Recordings"));
    scheduledTasksButton =
        PictureButton(this, "scheduledTasksButton", "scheduledtasks",
                      QStringLiteral("To schedule a recording, add a start in the Scheduled "
                                     "Tasks window that opens. See the Help menu, or the "
                                     "support page of our web site, for details."));
    const QString scheduledTip = QStringLiteral("Check this box if you scheduled a recording.");
    scheduleCaption = Caption(this, "scheduleCaption", QStringLiteral("Schedule a recording"));
    scheduleCaption->setToolTip(scheduledTip);
    recordOnOpenBox = Named(new QCheckBox(this), "recordOnOpenBox");
    recordOnOpenBox->setToolTip(scheduledTip);
    recordOnOpenCaption = Caption(this, "recordOnOpenCaption",
                                  QStringLiteral("Start recording when Audio Recorder opens"));
    recordOnOpenCaption->setToolTip(scheduledTip);
    recordOnOpenCaption->setBuddy(recordOnOpenBox);
    const QString streamTip = QStringLiteral("Check this box to start playing the Internet stream "
                                             "(shown below) when the Audio Recorder loads.");
    streamOnOpenBox = Named(new QCheckBox(this), "streamOnOpenBox");
    streamOnOpenBox->setToolTip(streamTip);
    streamOnOpenCaption = Caption(this, "streamOnOpenCaption",
                                  QStringLiteral("Start stream when Audio Recorder opens"));
    streamOnOpenCaption->setToolTip(streamTip);
    streamOnOpenCaption->setBuddy(streamOnOpenBox);

    // Internet streams.
    addressCaption = Caption(this, "addressCaption", QStringLiteral("Internet Stream Address"));
    addressBox = Named(new QComboBox(this), "addressBox");
    addressBox->setEditable(true);
    addressBox->setInsertPolicy(QComboBox::NoInsert);
    // The box keeps what was typed: no completion that replaces it, and an
    // entry matches only in the same letter case.
    addressBox->setCompleter(nullptr);
    addressBox->setToolTip(QStringLiteral(
        "Enter the Internet Stream Address or a path to a file in this box. For help on "
        "locating an address, please see the Help menu."));
    // Sized by the window, never by the address it holds.
    addressBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    addressBox->setMinimumContentsLength(36);
    goButton = Named(new QPushButton(QStringLiteral("Go"), this), "goButton");
    goButton->setToolTip(QStringLiteral("Connect to Internet stream"));
    streamIndicator = Named(new QFrame(this), "streamIndicator");
    streamIndicator->setFixedSize(9, 9);
    streamStatusLabel = Named(new QLabel(this), "streamStatusLabel");
    QPalette failure = streamStatusLabel->palette();
    failure.setColor(QPalette::WindowText, QColor(160, 0, 0));
    streamStatusLabel->setPalette(failure);
    streamStatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    updatePicture = Named(new QLabel(this), "updatePicture");
    updatePicture->setPixmap(SvgPixmap(QStringLiteral(":/resources/update.svg"), {24, 24}));
    updatePicture->setCursor(ProgramCursor());
    updatePicture->setToolTip(QStringLiteral(
        "Click here to check for updates, and to support Tandix Audio Recorder through "
        "our web site."));

    meterWatchdog_ = new QTimer(this);
    meterWatchdog_->setSingleShot(true);
    meterWatchdog_->setInterval(1000);

    // Layout.
    auto* frame1Layout = new QVBoxLayout(qualityPanel);
    frame1Layout->addWidget(telephoneOption);
    frame1Layout->addWidget(radioOption);
    frame1Layout->addWidget(cdOption);
    frame1Layout->addWidget(convertToMp3Box);
    auto* frame2Layout = new QVBoxLayout(channelsPanel);
    frame2Layout->addWidget(channelsCaption);
    frame2Layout->addWidget(monoOption);
    frame2Layout->addWidget(stereoOption);
    frame2Layout->addStretch();

    auto* meters = new QGridLayout;
    meters->addWidget(leftMeterCaption, 0, 0);
    meters->addWidget(leftMeter, 0, 1);
    meters->addWidget(rightMeterCaption, 1, 0);
    meters->addWidget(rightMeter, 1, 1);

    auto* transport = new QHBoxLayout;
    transport->addWidget(recordButton);
    transport->addWidget(pauseButton);
    transport->addWidget(stopButton);
    transport->addSpacing(12);
    transport->addWidget(recordedTimeCaption);
    transport->addWidget(elapsedLabel);
    transport->addStretch();
    transport->addLayout(meters);
    transport->addWidget(recordingControlButton);

    auto* minutes = new QHBoxLayout;
    minutes->addWidget(minutesCaption);
    minutes->addWidget(minutesBox);
    minutes->addStretch();

    auto* quality = new QVBoxLayout;
    quality->addWidget(qualityCaption);
    quality->addWidget(qualityPanel);
    auto* options = new QHBoxLayout;
    options->addLayout(quality);
    options->addSpacing(12); // the layouts inherit no spacing: the panels stay apart
    options->addWidget(channelsPanel, 0, Qt::AlignBottom);
    options->addStretch();

    auto* folder = new QHBoxLayout;
    folder->addWidget(folderEdit);
    folder->addWidget(chooseFolderButton);
    folder->addWidget(openFolderButton);

    auto* startRecording = new QHBoxLayout;
    startRecording->setSpacing(4);
    startRecording->addWidget(recordOnOpenBox);
    startRecording->addWidget(recordOnOpenCaption);
    startRecording->addStretch();
    auto* startStream = new QHBoxLayout;
    startStream->setSpacing(4);
    startStream->addWidget(streamOnOpenBox);
    startStream->addWidget(streamOnOpenCaption);
    startStream->addStretch();
    auto* scheduleBoxes = new QVBoxLayout;
    scheduleBoxes->addWidget(scheduleCaption);
    scheduleBoxes->addLayout(startRecording);
    scheduleBoxes->addLayout(startStream);
    auto* schedule = new QHBoxLayout;
    schedule->addWidget(scheduledTasksButton, 0, Qt::AlignTop);
    schedule->addSpacing(8);
    schedule->addLayout(scheduleBoxes);

    auto* stream = new QHBoxLayout;
    stream->addWidget(addressBox, 1);
    stream->addWidget(goButton);
    stream->addWidget(streamIndicator);
    stream->addWidget(updatePicture);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 6, 14, 12);
    body->addLayout(transport);
    body->addSpacing(6);
    body->addLayout(minutes);
    body->addSpacing(4);
    body->addLayout(options);
    body->addSpacing(8);
    body->addWidget(folderCaption);
    body->addLayout(folder);
    body->addSpacing(8);
    body->addWidget(scheduledCaption);
    body->addLayout(schedule);
    body->addSpacing(8);
    body->addWidget(addressCaption);
    body->addLayout(stream);
    body->addWidget(streamStatusLabel);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(banner);
    root->addLayout(body);
}

void MainWindow::BuildMenus() {
    menuBar = Named(new QMenuBar(this), "menuBar");
    layout()->setMenuBar(menuBar);
    auto add = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    QMenu* file = Named(menuBar->addMenu(QStringLiteral("&File")), "fileMenu");
    exitAction = add(file, "exitAction", QStringLiteral("Exit"));
    QMenu* advanced = Named(menuBar->addMenu(QStringLiteral("&MP3")), "mp3Menu");
    encoderWindowAction = add(advanced, "encoderWindowAction", QStringLiteral("&MP3 Encoder..."));
    mp3MenuHelpAction = add(advanced, "mp3MenuHelpAction", QStringLiteral("MP3 Encoder &Help..."));
    QMenu* tools = Named(menuBar->addMenu(QStringLiteral("&Tools")), "toolsMenu");
    toolsMenuTasksAction =
        add(tools, "toolsMenuTasksAction", QStringLiteral("&Scheduled Recordings..."));
    deleteLastAddressAction = add(tools, "deleteLastAddressAction",
                                  QStringLiteral("&Delete last Internet Stream Address on list"));
    deleteAllAddressesAction = add(tools, "deleteAllAddressesAction",
                                   QStringLiteral("Delete &all Internet Stream Addresses"));
    recordingControlAction =
        add(tools, "recordingControlAction", QStringLiteral("Recording  &Control..."));
    recordAction = add(tools, "recordAction", QStringLiteral("&Record"));
    pauseAction = add(tools, "pauseAction", QStringLiteral("&Pause"));
    stopAction = add(tools, "stopAction", QStringLiteral("&Stop"));
    inputMenu = Named(tools->addMenu(QStringLiteral("Recording &Input")), "inputMenu");
    connect(inputMenu, &QMenu::aboutToShow, this, &MainWindow::FillInputMenu);
    QMenu* sched = Named(menuBar->addMenu(QStringLiteral("&Schedule")), "scheduleMenu");
    scheduleMenuTasksAction =
        add(sched, "scheduleMenuTasksAction", QStringLiteral("&Scheduled Recordings..."));
    QMenu* help = Named(menuBar->addMenu(QStringLiteral("&Help")), "helpMenu");
    programHelpAction =
        add(help, "programHelpAction", QStringLiteral("&Tandix Audio Recorder Help..."));
    encoderHelpAction = add(help, "encoderHelpAction", QStringLiteral("&MP3 Encoder Help..."));
    aboutAction = add(help, "aboutAction", QStringLiteral("&About Tandix Audio Recorder..."));
}
