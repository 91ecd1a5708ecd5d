/*
 * Picks folders from Qt's standard locations: Music when it is set and exists, else home; and a
 * fixed subfolder of the shared data location, which is not created here.
 */
#include "userfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString MusicOrHomeFolder() {
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (!music.isEmpty() && QFileInfo(music).isDir())
        return music;
    return QDir::homePath();
}

QString ScheduleResultsFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("tandix-audio-recorder/scheduled"));
}
