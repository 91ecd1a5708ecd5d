// Shortcuts from the main window to the desktop: the Recording Control,
// Scheduled Tasks, the recordings folder, the update page, the help window
// and the About box.
#include "mainwindow.h"

#include "core/desktop/desktoplinks.h"
#include "core/files/paths.h"
#include "core/system/commandline.h"
#include "core/system/windowsversionname.h"
#include "gui/help/aboutbox.h"
#include "gui/help/helpwindow.h"
#include "platform/programstarter.h"
#include "platform/shell.h"
#include "platform/systeminfo.h"

#include <QDir>
#include <QLineEdit>

namespace {
constexpr int kWindowsPathBuffer = 260;
}

QString MainWindow::GetWinPath() {
    QByteArray buffer(kWindowsPathBuffer, '\0');
    if (platform_.systemInfo.WindowsDirectory(buffer) == 0)
        return QString();
    return QString::fromLocal8Bit(buffer.constData()); // up to the first NUL
}

void MainWindow::OpenRecordingControl() {
    const QString command = RecordingControlCommand(
        GetWindowsVersionName(platform_.systemInfo.Version()), GetWinPath());
    if (!platform_.programStarter.Start(SplitCommandLine(command), ProgramStarter::Style::Normal))
        ShowMessage(
            QStringLiteral(
                "The operating system does not support this command, but you can still access the "
                "Recording Control via the Volume control in the System Tray or Control Panel. See "
                "Help menu Question 1 and 1b for details."),
            Dialogs::Icon::None);
}

void MainWindow::OpenScheduledTasks() {
    for (const QString& item : platform_.shell.ControlPanelItems()) {
        if (item == QLatin1String("Scheduled Tasks")) {
            platform_.shell.InvokeVerb(item);
            return;
        }
    }
}

// The folder, then the last recording in it once one has been saved.
void MainWindow::OpenRecordingsFolder() {
    for (const QString& command :
         RecordingsFolderCommands(folderEdit->text(), recorder_.lastRecordingName())) {
        if (!platform_.programStarter.Start(SplitCommandLine(command),
                                            ProgramStarter::Style::Normal)) {
            ShowMessage(QStringLiteral("\"%1\" could not be opened.")
                            .arg(QDir::toNativeSeparators(command.section(QLatin1Char(' '), 1))));
            return;
        }
    }
}

void MainWindow::OpenUpdatePage() {
    OpenWebPage(MakerSettings::kUpdatePage);
}

void MainWindow::OpenWebPage(const QString& address) {
    if (!platform_.programStarter.Start(SplitCommandLine(WebPageCommand(address)),
                                        ProgramStarter::Style::Minimized))
        ShowMessage(QStringLiteral("The web page %1 could not be opened.").arg(address));
}

HelpWindow* MainWindow::helpWindow() const {
    return helpWindow_;
}
AboutBox* MainWindow::aboutBox() const {
    return aboutBox_;
}

// The help window opens with its first pane; a pane that is open already
// is left as it is.
void MainWindow::LoadHelpPane(const QString& name, const QString& page, QPoint offset) {
    if (!helpWindow_)
        helpWindow_ = new HelpWindow();
    helpWindow_->LoadPane(name, JoinPath(platform_.folders.help, page), offset);
}

void MainWindow::ShowProgramHelp() {
    LoadHelpPane(QStringLiteral("programHelp"), QStringLiteral("faq.htm"), QPoint(0, 0));
}

// The encoder help's browser sits 3 pixels right and 1 down in its pane.
void MainWindow::EncoderHelp() {
    LoadHelpPane(QStringLiteral("encoderHelp"), QStringLiteral("bladeenc.html"), QPoint(3, 1));
}

void MainWindow::ShowAbout() {
    if (!aboutBox_) {
        aboutBox_ = new AboutBox([this](const QString& address) { OpenWebPage(address); });
    }
    aboutBox_->show();
    aboutBox_->raise();
}
