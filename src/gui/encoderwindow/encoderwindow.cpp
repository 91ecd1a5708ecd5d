/*
 * A tool window that builds an encoder command line from typed text and picked bitrates, picks the
 * WAV files to encode, and runs the encoder through the platform's program runner. Load fills the
 * fields from the settings folder and must be called before use, since the bitrate list stays
 * empty until then. Encode and Close both save the command line first, and a failed save is
 * reported only once per opening. Only a program that cannot start is reported, and closing
 * deletes the window.
 */
#include "encoderwindow.h"

#include "gui/pictures/named.h"

#include "core/encoder/encoder.h"
#include "core/files/paths.h"
#include "core/settings/settingsfiles.h"
#include "core/system/commandline.h"
#include "core/system/programrunner.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

EncoderWindow::EncoderWindow(Platform platform, MessageSink showMessage, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      platform_(std::move(platform)), showMessage_(std::move(showMessage)) {
    setObjectName(QStringLiteral("EncoderWindow"));
    setWindowTitle(QStringLiteral("MP3 Encoder"));
    // Closed, by Close or the title bar, the window is unloaded: the next
    // opening loads it afresh.
    setAttribute(Qt::WA_DeleteOnClose);

    bitrateGroup = Named(
        new QGroupBox(
            QStringLiteral("Select Encoding Options or Type a Command Below, then press Encode"),
            this),
        "bitrateGroup");
    bitrateCaption =
        Named(new QLabel(QStringLiteral("Select kBit Rate"), bitrateGroup), "bitrateCaption");
    bitrateBox = Named(new QComboBox(bitrateGroup), "bitrateBox");
    bitrateBox->setToolTip(QStringLiteral("If nothing is selected, 128 is the default."));
    bitrateBox->setMinimumWidth(80);

    filesCaption =
        Named(new QLabel(QStringLiteral("Select WAV to Encode (WAV must be CD quality recording)"),
                         bitrateGroup),
              "filesCaption");
    filesEdit = Named(new QLineEdit(bitrateGroup), "filesEdit"); // Load fills it
    filesEdit->setToolTip(QStringLiteral("You may substitute *.wav for the file name."));
    browseButton =
        Named(new QPushButton(QStringLiteral("Browse..."), bitrateGroup), "browseButton");
    commandPanel = Named(new QFrame(bitrateGroup), "commandPanel");
    commandPanel->setStyleSheet(
        QStringLiteral("#commandPanel { border: 1px solid #5a6870; border-radius: 8px; }"));
    commandCaption =
        Named(new QLabel(QStringLiteral("Command Line"), commandPanel), "commandCaption");
    // kClearedEncoderCommand is both the starting text and what Clear puts back; Load replaces it
    // with the saved command.
    commandEdit = Named(new QLineEdit(kClearedEncoderCommand, commandPanel), "commandEdit");
    exampleLabel = Named(
        new QLabel(QStringLiteral("Example command:  bladeenc -64 -mono -quit"), commandPanel),
        "exampleLabel");
    clearButton = Named(new QPushButton(QStringLiteral("Clear"), commandPanel), "clearButton");
    clearButton->setToolTip(QStringLiteral("Clear the Command Line"));
    helpButton = Named(new QPushButton(QStringLiteral("Help"), commandPanel), "helpButton");
    helpButton->setToolTip(QStringLiteral("Help with advanced MP3 Encoder and advanced options"));
    encodeButton = Named(new QPushButton(QStringLiteral("Encode"), this), "encodeButton");
    encodeButton->setToolTip(QStringLiteral("Encode a WAV file into an MP3 file"));
    closeButton = Named(new QPushButton(QStringLiteral("Close"), this), "closeButton");
    closeButton->setToolTip(QStringLiteral("Close the MP3 Encoder"));

    // Caption and edit span all three columns; column 0 stretches so Clear and Help keep their own
    // widths.
    auto* shape = new QGridLayout(commandPanel);
    shape->addWidget(commandCaption, 0, 0, 1, 3);
    shape->addWidget(commandEdit, 1, 0, 1, 3);
    shape->addWidget(exampleLabel, 2, 0);
    shape->addWidget(clearButton, 2, 1);
    shape->addWidget(helpButton, 2, 2);
    shape->setColumnStretch(0, 1);

    auto* files = new QHBoxLayout;
    files->addWidget(filesEdit, 1);
    files->addWidget(browseButton);
    auto* frame = new QVBoxLayout(bitrateGroup);
    frame->addWidget(bitrateCaption);
    frame->addWidget(bitrateBox, 0, Qt::AlignLeft);
    frame->addWidget(filesCaption);
    frame->addLayout(files);
    frame->addSpacing(6);
    frame->addWidget(commandPanel);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(encodeButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    auto* root = new QVBoxLayout(this);
    root->addWidget(bitrateGroup);
    root->addLayout(buttons);
    root->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(520);

    // A chosen bitrate is added to the command line as it stands.
    connect(bitrateBox, &QComboBox::activated, this, [this] {
        // Each pick appends rather than replaces: on text "x", picking 64 then 128 gives
        // "x-64-128". activated fires on user picks only, so Load's setCurrentIndex(-1) adds
        // nothing.
        commandEdit->setText(commandEdit->text() + QLatin1Char('-') + bitrateBox->currentText());
    });
    connect(clearButton, &QPushButton::clicked, this, [this] {
        commandEdit->setText(kClearedEncoderCommand);
        bitrateBox->setFocus();
    });
    connect(browseButton, &QPushButton::clicked, this, &EncoderWindow::Browse);
    connect(encodeButton, &QPushButton::clicked, this, [this] {
        // Saved before running, so the command that runs is also the one stored.
        SaveEncoderSettings();
        RunEncoderCommand();
    });
    connect(closeButton, &QPushButton::clicked, this, [this] {
        SaveEncoderSettings();
        close();
    });
    connect(helpButton, &QPushButton::clicked, this, &EncoderWindow::helpRequested);
}

// Worked out from the settings folder afresh on each call.
QString EncoderWindow::SettingsPath() const {
    return SettingsFiles(platform_.folders.settings).EncoderPath();
}

void EncoderWindow::Load() {
    // With no saved command, the cleared command is used.
    const QString command = ReadEncoderCommand(SettingsPath()).value_or(kClearedEncoderCommand);
    const QString folder = SettingsFiles(platform_.folders.settings).ReadFolder();
    // Recordings go to the rescue folder while no recording folder is chosen.
    filesEdit->setText(EncoderFileSelection(folder, platform_.rescueFolder()));
    commandEdit->setText(command);
    // Each call to Load appends the bitrates again; index -1 leaves none selected, so the box
    // shows blank.
    bitrateBox->addItems(EncoderBitrates());
    bitrateBox->setCurrentIndex(-1);
}

void EncoderWindow::SaveEncoderSettings() {
    // A successful write returns quietly. On failure, std::exchange sets the flag and yields its
    // old value, so only the first failure shows a message.
    if (WriteEncoderCommand(SettingsPath(), commandEdit->text()) ||
        std::exchange(toldSettingsNotSaved_, true))
        return;
    showMessage_(QStringLiteral("The encoder's command line could not be saved in \"%1\".")
                     .arg(QDir::toNativeSeparators(SettingsPath())));
}

void EncoderWindow::RunEncoderCommand() {
    // The command's program is looked for in each of the encoder's folders.
    const QString program =
        commandEdit->text().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    const CommandLine command = EncoderCommandLine(platform_.folders.EncoderFolder(program),
                                                   commandEdit->text(), filesEdit->text());
    // Built before the run so that it can name the resolved program, or the whole command text
    // when no program was resolved.
    const QString notStarted = QStringLiteral("The program \"%1\" could not be started.")
                                   .arg(QDir::toNativeSeparators(
                                       command.program.isEmpty() ? command.text : command.program));
    // An empty program means the command could not be resolved, so nothing is run.
    if (command.program.isEmpty()) {
        showMessage_(notStarted);
        return;
    }
    // As before, only a program that cannot be started is reported: what
    // the encoder makes of its files shows in the files it writes.
    platform_.programRunner.Run(command.program, command.arguments, this,
                                [this, notStarted](const ProgramRunner::End& end) {
                                    // Any other end is ignored. The message was captured at start,
                                    // so it still names the program even if the command line has
                                    // changed since.
                                    if (end.kind == ProgramRunner::End::Kind::NotStarted)
                                        showMessage_(notStarted);
                                });
}

void EncoderWindow::Browse() {
    const QString file = platform_.dialogs.OpenFileName(
        this, QStringLiteral("Select a WAV file (CD quality only)"),
        QStringLiteral("Select WAV recording - CD quality "), QStringLiteral("*.wav"));
    // An empty name leaves the field as it was.
    if (!file.isEmpty())
        filesEdit->setText(ExistingPath(file));
}
