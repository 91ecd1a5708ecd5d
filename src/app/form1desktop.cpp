// Shortcuts from the main window to the desktop: the Recording Control,
// Scheduled Tasks, the recordings folder, the update page, the help window
// and the About box.
#include "form1.h"

#include "common/commandline.h"
#include "common/module1.h"
#include "common/paths.h"
#include "desktop/desktoplinks.h"
#include "desktop/frmabout.h"
#include "desktop/mdiform1.h"
#include "platform/programstarter.h"
#include "platform/shell.h"
#include "platform/systeminfo.h"

#include <QDir>
#include <QLineEdit>

namespace {
constexpr int kWindowsPathBuffer = 260;
}

QString Form1::GetWinPath() {
    QByteArray buffer(kWindowsPathBuffer, '\0');
    if (platform_.systemInfo.WindowsDirectory(buffer) == 0)
        return QString();
    return QString::fromLocal8Bit(buffer.constData()); // up to the first NUL
}

void Form1::OpenRecordingControl() {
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

void Form1::OpenScheduledTasks() {
    for (const QString& item : platform_.shell.ControlPanelItems()) {
        if (item == QLatin1String("Scheduled Tasks")) {
            platform_.shell.InvokeVerb(item);
            return;
        }
    }
}

// The folder, then the last recording in it once one has been saved.
void Form1::OpenRecordingsFolder() {
    for (const QString& command : RecordingsFolderCommands(Text2->text(), lastRecordingName_)) {
        if (!platform_.programStarter.Start(SplitCommandLine(command),
                                            ProgramStarter::Style::Normal)) {
            ShowMessage(QStringLiteral("\"%1\" could not be opened.")
                            .arg(QDir::toNativeSeparators(command.section(QLatin1Char(' '), 1))));
            return;
        }
    }
}

void Form1::OpenUpdatePage() {
    OpenWebPage(MakerSettings::kUpdatePage);
}

void Form1::OpenWebPage(const QString& address) {
    if (!platform_.programStarter.Start(SplitCommandLine(WebPageCommand(address)),
                                        ProgramStarter::Style::Minimized))
        ShowMessage(QStringLiteral("The web page %1 could not be opened.").arg(address));
}

MDIForm1* Form1::helpWindow() const {
    return mdiForm1_;
}
FrmAbout* Form1::aboutBox() const {
    return frmAbout_;
}

// The help window opens with its first pane; a pane that is open already
// is left as it is.
void Form1::LoadHelpPane(const QString& name, const QString& page, QPoint offset) {
    if (!mdiForm1_)
        mdiForm1_ = new MDIForm1();
    mdiForm1_->LoadChild(name, JoinPath(platform_.folders.help, page), offset);
}

void Form1::ShowProgramHelp() {
    LoadHelpPane(QStringLiteral("frmBrowser"), QStringLiteral("faq.htm"), QPoint(0, 0));
}

// The encoder help's browser sits 3 pixels right and 1 down in its pane.
void Form1::EncoderHelp() {
    LoadHelpPane(QStringLiteral("frmBrowser1"), QStringLiteral("bladeenc.html"), QPoint(3, 1));
}

void Form1::ShowAbout() {
    if (!frmAbout_) {
        frmAbout_ = new FrmAbout([this](const QString& address) { OpenWebPage(address); });
    }
    frmAbout_->show();
    frmAbout_->raise();
}
