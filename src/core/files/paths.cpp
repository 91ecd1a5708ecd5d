/*
 * Path helpers: checks that consult the file system, and a join that only concatenates with '/'.
 */
#include "paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr QChar kSeparator = u'/';
}

bool FileExists(const QString& path) {
    QString name = path;
    if (name.endsWith(kSeparator))
        name.chop(1);
    // Only a regular file: opening a FIFO for reading would wait for a writer.
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return false;
    QFile file(name);
    // A successful read-only open also proves read permission; the QFile closes when it goes out
    // of scope.
    return file.open(QIODevice::ReadOnly);
}

QString ExistingPath(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    return path;
}

QString ProgramFolder() {
    return QCoreApplication::applicationDirPath();
}

QString JoinPath(const QString& folder, const QString& name) {
    return folder + kSeparator + name;
}
