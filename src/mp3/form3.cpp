/*
 * A separate window that builds and starts an MP3 encoder command for a WAV file. Load fills it
 * with the saved command line (or the cleared one), a *.wav pattern in the folder from the first
 * field of another settings file, and a list of bitrates with none selected. Picking a bitrate
 * appends it to the command text. Encode and Close both save the command text first; Encode then
 * starts the encoder minimized, and Close closes the window, which deletes it. A save failure is
 * reported only once per window.
 */
#include "form3.h"

#include "common/commandline.h"
#include "common/paths.h"
#include "common/settingsrecord.h"
#include "encoder.h"
#include "platform/dialogs.h"
#include "platform/programstarter.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns the same pointer with its own type, so a new widget can be wrapped and assigned in one
// expression.
template <typename Widget> Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// CustomizeWindowHint limits the title bar to the hints listed, so the window has a title, a close
// button and a minimize button but no maximize button.
Form3::Form3(Platform platform, MessageSink showMessage, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      platform_(std::move(platform)), showMessage_(std::move(showMessage)) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("MP3 Encoder"));
    // Closed, by Close or the title bar, the window is unloaded: the next
    // opening loads it afresh.
    setAttribute(Qt::WA_DeleteOnClose);

    Frame1 = Named(
        new QGroupBox(
            QStringLiteral("Select Encoding Options or Type a Command Below, then press Encode"),
            this),
        "Frame1");
    Label1 = Named(new QLabel(QStringLiteral("Select kBit Rate"), Frame1), "Label1");
    Combo2 = Named(new QComboBox(Frame1), "Combo2");
    Combo2->setToolTip(QStringLiteral("If nothing is selected, 128 is the default."));
    Combo2->setMinimumWidth(80);

    Label3 =
        Named(new QLabel(QStringLiteral("Select WAV to Encode (WAV must be CD quality recording)"),
                         Frame1),
              "Label3");
    // Load replaces this text with the saved folder.
    Text1 = Named(new QLineEdit(QStringLiteral("C:\\WINDOWS\\DESKTOP\\*.WAV"), Frame1), "Text1");
    Text1->setToolTip(QStringLiteral("You may substitute *.wav for the file name."));
    Command6 = Named(new QPushButton(QStringLiteral("Browse..."), Frame1), "Command6");
    Shape1 = Named(new QFrame(Frame1), "Shape1");
    Shape1->setStyleSheet(
        QStringLiteral("#Shape1 { border: 1px solid #5a6870; border-radius: 8px; }"));
    Label4 = Named(new QLabel(QStringLiteral("Command Line"), Shape1), "Label4");
    Text3 = Named(new QLineEdit(kClearedEncoderCommand, Shape1), "Text3");
    Label2 = Named(new QLabel(QStringLiteral("Example command:  bladeenc -64 -mono -quit"), Shape1),
                   "Label2");
    Command2 = Named(new QPushButton(QStringLiteral("Clear"), Shape1), "Command2");
    Command2->setToolTip(QStringLiteral("Clear the Command Line"));
    Command8 = Named(new QPushButton(QStringLiteral("Help"), Shape1), "Command8");
    Command8->setToolTip(QStringLiteral("Help with advanced MP3 Encoder and advanced options"));
    Command1 = Named(new QPushButton(QStringLiteral("Encode"), this), "Command1");
    Command1->setToolTip(QStringLiteral("Encode a WAV file into an MP3 file"));
    Command3 = Named(new QPushButton(QStringLiteral("Close"), this), "Command3");
    Command3->setToolTip(QStringLiteral("Close the MP3 Encoder"));

    auto* shape = new QGridLayout(Shape1);
    shape->addWidget(Label4, 0, 0, 1, 3);
    shape->addWidget(Text3, 1, 0, 1, 3);
    shape->addWidget(Label2, 2, 0);
    shape->addWidget(Command2, 2, 1);
    shape->addWidget(Command8, 2, 2);
    shape->setColumnStretch(0, 1);

    auto* files = new QHBoxLayout;
    files->addWidget(Text1, 1);
    files->addWidget(Command6);
    auto* frame = new QVBoxLayout(Frame1);
    frame->addWidget(Label1);
    frame->addWidget(Combo2, 0, Qt::AlignLeft);
    frame->addWidget(Label3);
    frame->addLayout(files);
    frame->addSpacing(6);
    frame->addWidget(Shape1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    buttons->addStretch();
    auto* root = new QVBoxLayout(this);
    root->addWidget(Frame1);
    root->addLayout(buttons);
    root->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(520);

    // A chosen bitrate is added to the command line as it stands.
    connect(Combo2, &QComboBox::activated, this,
            [this] { Text3->setText(Text3->text() + QLatin1Char('-') + Combo2->currentText()); });
    connect(Command2, &QPushButton::clicked, this, [this] {
        Text3->setText(kClearedEncoderCommand);
        Combo2->setFocus();
    });
    connect(Command6, &QPushButton::clicked, this, &Form3::Browse);
    connect(Command1, &QPushButton::clicked, this, [this] {
        SaveEncoderSettings();
        RunEncoderCommand();
    });
    connect(Command3, &QPushButton::clicked, this, [this] {
        SaveEncoderSettings();
        close();
    });
    connect(Command8, &QPushButton::clicked, this, &Form3::helpRequested);
}

QString Form3::SettingsPath() const {
    return JoinPath(platform_.folders.settings, QLatin1String(kEncoderSettingsFile));
}

void Form3::Load() {
    // A missing or unreadable command falls back to the cleared command.
    const QString command = ReadEncoderCommand(SettingsPath()).value_or(kClearedEncoderCommand);
    const QString folder =
        ReadSettingsFile(JoinPath(platform_.folders.settings, QStringLiteral("tndixrec2.tdx")))
            .field(0)
            .textForm();
    Text1->setText(JoinPath(GetShortPath(folder), QStringLiteral("*.wav")));
    Text3->setText(command);
    Combo2->addItems(EncoderBitrates());
    // An index of -1 leaves the box showing no bitrate.
    Combo2->setCurrentIndex(-1);
}

void Form3::SaveEncoderSettings() {
    // If the write succeeds, the function returns. On a failure, std::exchange sets the flag and
    // returns its old value, so only the first failure shows a message and later failures return
    // silently.
    if (WriteEncoderCommand(SettingsPath(), Text3->text()) ||
        std::exchange(toldSettingsNotSaved_, true))
        return;
    showMessage_(QStringLiteral("The encoder's command line could not be saved in \"%1\".")
                     .arg(QDir::toNativeSeparators(SettingsPath())));
}

void Form3::RunEncoderCommand() {
    // The command's program is looked for in each of the encoder's folders.
    const QString program =
        Text3->text().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    const CommandLine command =
        EncoderCommandLine(platform_.folders.EncoderFolder(program), Text3->text(), Text1->text());
    // The message names the program, or the whole command text when no program was resolved.
    if (!platform_.programStarter.Start(command, ProgramStarter::Style::Minimized))
        showMessage_(QStringLiteral("The program \"%1\" could not be started.")
                         .arg(QDir::toNativeSeparators(
                             command.program.isEmpty() ? command.text : command.program)));
}

void Form3::Browse() {
    const QString file = platform_.dialogs.OpenFileName(
        this, QStringLiteral("Select a WAV file (CD quality only)"),
        QStringLiteral("Select WAV recording - CD quality "), QStringLiteral("*.wav"));
    // A cancelled dialog returns an empty name, which leaves the field as it was.
    if (!file.isEmpty())
        Text1->setText(GetShortPath(file));
}
