// The choice of the recording folder.
#include "mainwindow.h"

#include "core/files/paths.h"
#include "core/settings/settingsfiles.h"
#include "platform/desktop.h"

#include <QLineEdit>

void MainWindow::ChooseRecordingFolder() {
    const QString path = platform_.desktop.ChooseFolder(this, QStringLiteral("Select a folder"));
    if (path.isEmpty())
        return;
    recorder_.SetFolder(path); // a recording under way is saved there too
    // A folder file that cannot be written is skipped: this run still uses
    // the new folder, the next start reads the old file.
    SettingsFiles(platform_.folders.settings).WriteFolder(path);
    folderEdit->setText(path);
}
