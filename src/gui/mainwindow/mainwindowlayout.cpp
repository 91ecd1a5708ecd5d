// Where the main window's controls sit, and its menus.
#include "mainwindow.h"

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
#include <QVBoxLayout>

void MainWindow::LayOutControls() {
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

    auto* transport = new QHBoxLayout;
    transport->addWidget(recordButton);
    transport->addWidget(pauseButton);
    transport->addWidget(stopButton);
    transport->addSpacing(12);
    transport->addWidget(recordedTimeCaption);
    transport->addWidget(elapsedLabel);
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
