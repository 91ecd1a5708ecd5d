// The choice of the recording folder.
#include "mainwindow.h"

#include "platform/desktop.h"

#include <QLineEdit>

void MainWindow::ChooseRecordingFolder() {
    const QString path = platform_.desktop.ChooseFolder(this, QStringLiteral("Select a folder"));
    if (path.isEmpty())
        return;
    // A recording under way is saved there too. A folder file that cannot
    // be written is skipped: this run still uses the new folder, the next
    // start reads the old file.
    setup_.SetFolder(path);
    folderEdit->setText(path);
}
