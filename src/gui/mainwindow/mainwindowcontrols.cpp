// The main window's controls.
#include "mainwindow.h"

#include "gui/pictures/colours.h"

#include "gui/pictures/named.h"

#include "formatpanel.h"
#include "gui/encoderwindow/encoderwindow.h"
#include "gui/help/aboutbox.h"
#include "gui/help/helpwindow.h"
#include "gui/meter/levelmeters.h"
#include "gui/pictures/pictures.h"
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
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace {

// The picture fills 28 of the button's 40 pixels, leaving 6 pixels of margin on each side (40 - 28
// = 12, split in two).
constexpr int kPictureButtonSize = 40;
constexpr int kPictureSize = 28;

// The icon is rendered from the SVG resource at the exact size it is shown, so the drawing is not
// scaled afterwards; for example, the picture "record" loads ":/resources/record.svg" at 28 by 28.
// The name becomes the object name, and the fixed size keeps every picture button the same square
// whatever the layout offers.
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

// Used also for labels whose text is set later, such as the elapsed time, the time left and the
// status line, so each can still be found by its object name.
QLabel* Caption(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// Every control is created with this window or one of its panels as its Qt parent, which deletes
// it with the window. Layout, tab order and screen reader names are set last, after every control
// they refer to has been created.
void MainWindow::BuildControls() {
    // The label colour goes on the window's palette, so child widgets inherit it. The elapsed time
    // and the stream status set their own palettes below to override it.
    QPalette labels = palette();
    labels.setColor(QPalette::WindowText, kLabelColour);
    setPalette(labels);

    banner = Named(new QLabel(this), "banner");
    banner->setScaledContents(true);
    // Ignoring the horizontal size hint keeps a wide banner picture from forcing a minimum window
    // width; scaled contents stretch it to whatever width the layout gives.
    banner->setSizePolicy(QSizePolicy::Ignored,
                          QSizePolicy::Fixed); // the window's width, not the picture's
    banner->setFixedHeight(44);

    // Transport, elapsed time and meters.
    recordButton = PictureButton(this, "recordButton", "record", QStringLiteral("Record"));
    pauseButton = PictureButton(this, "pauseButton", "pause", QStringLiteral("Pause"));
    stopButton = PictureButton(this, "stopButton", "stop", QStringLiteral("Stop"));
    pauseButton->setAutoFillBackground(true);
    // Pause and Stop start disabled because no recording is running yet.
    pauseButton->setEnabled(false);
    stopButton->setEnabled(false);
    recordedTimeCaption = Caption(this, "recordedTimeCaption", QStringLiteral("Recorded Time:"));
    // ":00" is the form shown for no recorded time.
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
    timer.setColor(QPalette::WindowText, kLitColour);
    elapsedLabel->setPalette(timer);
    // The label paints no background of its own, so the window's background shows behind the time.
    elapsedLabel->setAttribute(Qt::WA_TranslucentBackground);
    remainingLabel = Caption(this, "remainingLabel", QString());
    remainingLabel->setToolTip(QStringLiteral("Time left until the recording stops by itself"));
    // Its room is kept while hidden, so the meters never move.
    QSizePolicy keepRoom = remainingLabel->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    remainingLabel->setSizePolicy(keepRoom);
    // It starts hidden; keeping its room means showing it later does not shift the controls beside
    // it.
    remainingLabel->hide();
    statusLine = Caption(this, "statusLine", QString());
    // Rich text lets the status line carry a link to a saved file, which ShowStatus can put in it.
    statusLine->setTextFormat(Qt::RichText);
    // One line, as wide as the window allows: long names are elided first.
    statusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // One line of the font's height is reserved, so an empty status line keeps its row and the
    // layout does not jump when text appears.
    statusLine->setMinimumHeight(statusLine->fontMetrics().height());
    // Links can be followed by mouse or keyboard, but the text itself cannot be selected.
    statusLine->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);

    levelMeters = Named(new LevelMeters(this), "levelMeters");
    recordingControlButton = PictureButton(
        this, "recordingControlButton", "recordingcontrol",
        QStringLiteral("Recording Control - Select the recording source and adjust volume "
                       "levels for proper modulation."));

    // Minutes, quality and channels.
    minutesCaption =
        Caption(this, "minutesCaption", QStringLiteral("Number of minutes to record:"));
    minutesBox = Named(new QComboBox(this), "minutesBox");
    // "no limit" first: chosen, the recording runs until it is stopped.
    minutesBox->addItem(QStringLiteral("no limit"));
    // With "no limit" at index 0, each entry from MinutesEntries sits one index later in the box
    // than in its own list.
    minutesBox->addItems(MinutesEntries());
    minutesBox->setCurrentIndex(0);
    minutesBox->setMaxVisibleItems(20);
    minutesBox->setMinimumWidth(80);
    qualityCaption = Caption(this, "qualityCaption", QStringLiteral("Recording Quality"));

    qualityPanel = Named(new QFrame(this), "qualityPanel");
    telephoneOption =
        Named(new QRadioButton(QStringLiteral("Telephone "), qualityPanel), "telephoneOption");
    radioOption = Named(new QRadioButton(QStringLiteral("Radio "), qualityPanel), "radioOption");
    cdOption = Named(new QRadioButton(QStringLiteral("CD "), qualityPanel), "cdOption");
    cdOption->setToolTip(QStringLiteral("Use this option if you intend on creating MP3 files. "));
    // CD quality and Stereo, set just below, are the selections the window starts with, before any
    // setup is shown.
    cdOption->setChecked(true);
    convertToMp3Box =
        Named(new QCheckBox(QStringLiteral("Convert to MP3 after recording stops."), this),
              "convertToMp3Box");
    QSizePolicy keepMp3Room = convertToMp3Box->sizePolicy();
    keepMp3Room.setRetainSizeWhenHidden(true);
    convertToMp3Box->setSizePolicy(keepMp3Room);
    // Like the time left, the MP3 box keeps its room while hidden, so the layout stays the same
    // whether or not it is shown.
    convertToMp3Box->setVisible(false);

    // A plain panel with its caption: a group box would load the fonts before
    // a scheduled start has begun recording.
    channelsPanel = Named(new QFrame(this), "channelsPanel");
    // The caption's parent is the panel, so it sits on the panel's own background rather than the
    // window's.
    channelsCaption = Caption(channelsPanel, "channelsCaption", QStringLiteral("Mono/Stereo"));
    monoOption = Named(new QRadioButton(QStringLiteral("Mono"), channelsPanel), "monoOption");
    mono16Option =
        Named(new QRadioButton(QStringLiteral("Mono 16-bit"), channelsPanel), "mono16Option");
    mono16Option->setToolTip(QStringLiteral(
        "Mono with the sample size of stereo: quiet passages keep their detail. Twice the size "
        "of Mono as WAV."));
    stereoOption = Named(new QRadioButton(QStringLiteral("Stereo"), channelsPanel), "stereoOption");
    stereoOption->setChecked(true);
    formatPanel = Named(new FormatPanel(this), "formatPanel");
    // The casts give the initializer list a single element type, QWidget*, because the three
    // panels have different types.
    for (QWidget* panel :
         {static_cast<QWidget*>(qualityPanel), static_cast<QWidget*>(channelsPanel),
          static_cast<QWidget*>(formatPanel)}) {
        QPalette colours = panel->palette();
        colours.setColor(QPalette::Window, kPanelColour);
        panel->setPalette(colours);
        // Without auto-fill, the panel colour in the palette would never be painted behind the
        // options.
        panel->setAutoFillBackground(true);
    }

    // Recording folder.
    folderCaption =
        Caption(this, "folderCaption", QStringLiteral("Save Recordings to this Folder:"));
    folderEdit = Named(new QLineEdit(this), "folderEdit");
    // The path cannot be typed into; it changes only through chooseFolderButton.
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
    // Scheduled recordings carry their own settings and need no box: a
    // ticked box makes every start of the program record.
    const QString scheduledTip = QStringLiteral(
        "Check this box to record whenever Audio Recorder opens; the program closes once that "
        "recording is saved. Scheduled recordings do not need it.");
    scheduleCaption = Caption(this, "scheduleCaption", QStringLiteral("Schedule a recording"));
    scheduleCaption->setToolTip(
        QStringLiteral("Schedule > Scheduled Recordings... sets up recordings at chosen times."));
    // The check box has no text of its own. Its caption is a separate label, linked to the box as
    // its buddy, and both carry the same tip.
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
    // NoInsert keeps Enter from adding whatever was typed as a new entry; the entries come from
    // the remembered stations instead.
    addressBox->setInsertPolicy(QComboBox::NoInsert);
    // The box keeps what was typed: no completion that replaces it, and an
    // entry matches only in the same letter case.
    addressBox->setCompleter(nullptr);
    addressBox->setToolTip(QStringLiteral(
        "Enter the Internet Stream Address or a path to a file in this box. For help on "
        "locating an address, please see the Help menu."));
    // Sized by the window, never by the address it holds.
    addressBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The box asks for room for at least 36 characters plus an icon, however short or long its
    // current address is.
    addressBox->setMinimumContentsLength(36);
    goButton = Named(new QPushButton(QStringLiteral("Go"), this), "goButton");
    goButton->setToolTip(QStringLiteral("Connect to Internet stream"));
    recordStationButton =
        Named(new QPushButton(QStringLiteral("Record Station"), this), "recordStationButton");
    recordStationButton->setToolTip(QStringLiteral(
        "Record the station in the box as it is broadcast: its own sound, one file per title, "
        "with no sound card needed. Listen with Go to see its level."));
    streamIndicator = Named(new QFrame(this), "streamIndicator");
    // A small square that sits beside the stream status text.
    streamIndicator->setFixedSize(9, 9);
    streamStatusLabel = Named(new QLabel(this), "streamStatusLabel");
    QPalette failure = streamStatusLabel->palette();
    failure.setColor(QPalette::WindowText, kFailureColour);
    // The stream status text gets the failure colour here.
    streamStatusLabel->setPalette(failure);
    // Like the status line, the stream status may be longer than the window is wide without
    // widening it.
    streamStatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    updatePicture = Named(new QLabel(this), "updatePicture");
    updatePicture->setPixmap(SvgPixmap(QStringLiteral(":/resources/update.svg"), {24, 24}));
    updatePicture->setCursor(ProgramCursor());
    updatePicture->setToolTip(QStringLiteral(
        "Click here to check for updates, and to support Tandix Audio Recorder through "
        "our web site."));

    meterQuiet_ = new QTimer(this);
    // Single-shot, so it fires at most once after each start; starting it again pushes the timeout
    // back, so it fires only when levels stop arriving for a full interval.
    meterQuiet_->setSingleShot(true);

    LayOutControls();
    SetTabOrder();
    NameForScreenReaders();
}
