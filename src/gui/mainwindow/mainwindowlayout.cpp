// Where the main window's controls sit, and its menus.
#include "mainwindow.h"

#include "formatpanel.h"
#include "gui/meter/levelmeters.h"
#include "gui/pictures/named.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

void MainWindow::LayOutControls() {
    auto* frame1Layout = new QVBoxLayout(qualityPanel);
    frame1Layout->addWidget(telephoneOption);
    frame1Layout->addWidget(radioOption);
    frame1Layout->addWidget(cdOption);
    auto* frame2Layout = new QVBoxLayout(channelsPanel);
    frame2Layout->addWidget(channelsCaption);
    frame2Layout->addWidget(monoOption);
    frame2Layout->addWidget(mono16Option);
    frame2Layout->addWidget(stereoOption);
    frame2Layout->addStretch();

    auto* transport = new QHBoxLayout;
    transport->addWidget(recordButton);
    transport->addWidget(pauseButton);
    transport->addWidget(stopButton);
    transport->addSpacing(12);
    transport->addWidget(recordedTimeCaption);
    // The time left under the recorded time: the row stays narrow enough
    // for a small screen at a large scale.
    auto* times = new QVBoxLayout;
    times->setSpacing(0);
    times->addWidget(elapsedLabel);
    times->addWidget(remainingLabel, 0, Qt::AlignHCenter);
    transport->addLayout(times);
    transport->addStretch();
    transport->addWidget(levelMeters);
    transport->addWidget(recordingControlButton);

    auto* minutes = new QHBoxLayout;
    minutes->addWidget(minutesCaption);
    minutes->addWidget(minutesBox);
    minutes->addStretch();

    auto* quality = new QVBoxLayout;
    quality->addWidget(qualityCaption);
    quality->addWidget(qualityPanel);
    auto* options = new QHBoxLayout;
    // The panels with their captions inside fill the row's height: all three
    // end on one line, and the two of them begin on one.
    options->addLayout(quality);
    options->addSpacing(12); // the layouts inherit no spacing: the panels stay apart
    options->addWidget(channelsPanel);
    options->addSpacing(12);
    options->addWidget(formatPanel);
    options->addStretch();
    // The MP3 box has a row of its own, and its room while hidden: choosing
    // a quality moves nothing under the pointer.
    auto* mp3 = new QHBoxLayout;
    mp3->addSpacing(4);
    mp3->addWidget(convertToMp3Box);
    mp3->addStretch();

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
    stream->addWidget(recordStationButton);
    stream->addWidget(streamIndicator);
    stream->addWidget(updatePicture);

    // The recording controls and the status line stay in sight; the settings
    // below them scroll when the window is short (a small screen, a large
    // scale factor).
    auto* top = new QVBoxLayout;
    top->setContentsMargins(14, 6, 14, 2);
    top->addLayout(transport);
    top->addWidget(statusLine);

    auto* settings = new QWidget;
    settings->setObjectName(QStringLiteral("settingsArea"));
    auto* body = new QVBoxLayout(settings);
    body->setContentsMargins(14, 4, 14, 12);
    body->addLayout(minutes);
    body->addSpacing(4);
    body->addLayout(options);
    body->addLayout(mp3);
    body->addSpacing(4);
    body->addWidget(folderCaption);
    body->addLayout(folder);
    body->addSpacing(8);
    body->addWidget(scheduledCaption);
    body->addLayout(schedule);
    body->addSpacing(8);
    body->addWidget(addressCaption);
    body->addLayout(stream);
    body->addWidget(streamStatusLabel);
    body->addStretch();

    auto* scroller = Named(new QScrollArea(this), "settingsScroller");
    scroller->setWidget(settings);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The window's own background shows through.
    scroller->viewport()->setAutoFillBackground(false);
    settings->setAutoFillBackground(false);
    // Whole as long as the screen allows, and never wider than it needs.
    scroller->setMinimumWidth(settings->sizeHint().width());
    scroller->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(banner);
    root->addLayout(top);
    root->addWidget(scroller, 1);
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
    recordingsAction = add(file, "recordingsAction", QStringLiteral("&Recordings..."));
    recordingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    file->addSeparator();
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
    // Ctrl+R, Ctrl+P and Ctrl+S: R for Record, P for Pause, S for Stop,
    // which saves. Space stays with the focused button, as everywhere on the
    // desktop.
    recordAction = add(tools, "recordAction", QStringLiteral("&Record"));
    recordAction->setShortcut(QStringLiteral("Ctrl+R"));
    pauseAction = add(tools, "pauseAction", QStringLiteral("&Pause"));
    pauseAction->setShortcut(QStringLiteral("Ctrl+P"));
    stopAction = add(tools, "stopAction", QStringLiteral("&Stop"));
    stopAction->setShortcut(QStringLiteral("Ctrl+S"));
    recordStationAction = add(tools, "recordStationAction", QStringLiteral("Record this Statio&n"));
    recordStationAction->setShortcut(QStringLiteral("Ctrl+Shift+R"));
    inputMenu = Named(tools->addMenu(QStringLiteral("Recording &Input")), "inputMenu");
    connect(inputMenu, &QMenu::aboutToShow, this, &MainWindow::FillInputMenu);
    soundRulesAction =
        add(tools, "soundRulesAction", QStringLiteral("Sound Acti&vation and Splitting..."));
    QMenu* sched = Named(menuBar->addMenu(QStringLiteral("&Schedule")), "scheduleMenu");
    scheduleMenuTasksAction =
        add(sched, "scheduleMenuTasksAction", QStringLiteral("&Scheduled Recordings..."));
    QMenu* help = Named(menuBar->addMenu(QStringLiteral("&Help")), "helpMenu");
    programHelpAction =
        add(help, "programHelpAction", QStringLiteral("&Tandix Audio Recorder Help..."));
    encoderHelpAction = add(help, "encoderHelpAction", QStringLiteral("&MP3 Encoder Help..."));
    aboutAction = add(help, "aboutAction", QStringLiteral("&About Tandix Audio Recorder..."));
}

// Tab runs as the eye reads the window: the recording controls, then the
// settings top to bottom.
void MainWindow::SetTabOrder() {
    const QList<QWidget*> order =
        QList<QWidget*>{recordButton, pauseButton,     stopButton,  recordingControlButton,
                        minutesBox,   telephoneOption, radioOption, cdOption,
                        monoOption,   mono16Option,    stereoOption} +
        formatPanel->TabStops() +
        QList<QWidget*>{convertToMp3Box,    folderEdit,           chooseFolderButton,
                        openFolderButton,   scheduledTasksButton, recordOnOpenBox,
                        streamOnOpenBox,    addressBox,           goButton,
                        recordStationButton};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// What a screen reader says for each control: its caption, or what a
// picture or a separate label shows.
void MainWindow::NameForScreenReaders() {
    const std::pair<QWidget*, const char*> names[] = {
        {recordButton, "Record"},
        {pauseButton, "Pause"},
        {stopButton, "Stop"},
        {elapsedLabel, "Recorded Time"},
        {recordingControlButton, "Recording Control"},
        {minutesBox, "Number of minutes to record"},
        {folderEdit, "Save Recordings to this Folder"},
        {chooseFolderButton, "Choose the folder for recordings"},
        {openFolderButton, "Open the folder for recordings"},
        {scheduledTasksButton, "Scheduled Recordings"},
        {recordOnOpenBox, "Start recording when Audio Recorder opens"},
        {streamOnOpenBox, "Start stream when Audio Recorder opens"},
        {addressBox, "Internet Stream Address"},
        {goButton, "Go: play the Internet stream"},
        {recordStationButton, "Record this station as it is broadcast"},
        {statusLine, "Status"},
        {streamStatusLabel, "Stream status"},
        {updatePicture, "Check for updates"},
    };
    for (const auto& [control, name] : names)
        control->setAccessibleName(QString::fromUtf8(name));
}
