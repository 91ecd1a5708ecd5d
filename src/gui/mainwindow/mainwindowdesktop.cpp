// Shortcuts from the main window to the desktop: the recording mixer,
// Scheduled Tasks, the recordings folder, the update page, the help window
// and the About box.
#include "mainwindow.h"

#include "gui/pictures/placement.h"

#include "core/desktop/makersettings.h"
#include "core/files/paths.h"
#include "gui/help/aboutbox.h"
#include "gui/help/helpwindow.h"
#include "platform/desktop.h"

#include <QDir>
#include <QFileInfo>

void MainWindow::OpenRecordingControl() {
    if (!platform_.desktop.OpenRecordingMixer())
        ShowMessage(
            QStringLiteral(
                "The recording mixer could not be opened, but you can still choose the recording "
                "input and its level in pavucontrol (PulseAudio Volume Control), once installed, "
                "or in your desktop's sound settings. See Help menu Question 1 and 1b for "
                "details."),
            Dialogs::Icon::None);
}

void MainWindow::OpenScheduledTasks() {
    emit scheduledTasksRequested();
}

// The chosen folder (the rescue folder while none is chosen), with the last
// recording selected when it was saved there.
void MainWindow::OpenRecordingsFolder() {
    const QString folder =
        recorder_.folder().isEmpty() ? recorder_.FolderForSaving() : recorder_.folder();
    const QFileInfo last(recorder_.lastSavedPath());
    const bool showLast = !recorder_.lastSavedPath().isEmpty() && last.isFile() &&
                          last.absolutePath() == QFileInfo(folder).absoluteFilePath();
    const QString shown = showLast ? last.filePath() : folder;
    if (!(showLast ? platform_.desktop.ShowFile(shown) : platform_.desktop.ShowFolder(shown)))
        ShowMessage(
            QStringLiteral("\"%1\" could not be opened.").arg(QDir::toNativeSeparators(shown)));
}

void MainWindow::OpenUpdatePage() {
    OpenWebPage(MakerSettings::kUpdatePage);
}

void MainWindow::OpenWebPage(const QString& address) {
    if (!platform_.desktop.OpenWebPage(address))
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
    ShowCentredOver(*helpWindow_, this);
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
    ShowCentredOver(*aboutBox_, this);
}
