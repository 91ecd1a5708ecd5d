/*
 * Qt-backed shell. It offers a folder chooser that opens on the desktop folder, and a Control
 * Panel whose items are name and action pairs that the program registers and later runs by name.
 */
#include "desktopshell.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

QString DesktopShell::BrowseForFolder(QWidget* owner, const QString& title) {
    QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Falls back to the home folder when the platform names no desktop folder or that folder is
    // not on disk.
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    // Only existing folders can be confirmed; the dialog has a field to type a path.
    const QString folder =
        QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return QString();
    // Made absolute and cleaned, so the caller gets no trailing separator or ".." parts.
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QStringList DesktopShell::ControlPanelItems() {
    QStringList names;
    // Names come in the order they were added, and duplicates are kept.
    for (const auto& item : items_)
        names << item.first;
    return names;
}

void DesktopShell::InvokeVerb(const QString& item) {
    // Only the first item with a matching name runs; an unknown name does nothing.
    for (const auto& [name, open] : items_) {
        if (name == item) {
            open();
            return;
        }
    }
}

void DesktopShell::AddControlPanelItem(const QString& name, std::function<void()> open) {
    items_.append({name, std::move(open)});
}
