/*
 * Decides where settings, help pages and the encoder live from the folder the executable runs in.
 * A folder ending in the bin directory, whose parent holds the data folder, is an installed
 * prefix. Outside a prefix, a writable program folder keeps everything beside itself, while an
 * unwritable one sends settings to the configuration folder. FindEncoder walks the encoder list in
 * order.
 */
#include "programfolders.h"

#include "paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

// The install rules' folders, relative to the prefix.
#ifndef TANDIX_BINDIR
#define TANDIX_BINDIR "bin"
#define TANDIX_DATADIR "share"
#define TANDIX_LIBEXECDIR "libexec"
#endif

namespace {
bool Writable(const QString& folder) {
    // access() returns 0 when the real user may write the path, given in the file system's
    // encoding.
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}
} // namespace

ProgramFolders ProgramFolders::Beside(const QString& folder) {
    return {folder, folder, {folder}, false};
}

ProgramFolders ProgramFolders::Find(const QString& programFolder, const QString& configHome) {
    const QString name = QLatin1String(kProgramDataName);
    QDir prefix(programFolder);
    // The parent is entered only after the path is seen to end in /bin; for /usr/bin the folder
    // tested is /usr/share/ followed by the program's data name.
    const QString data = QLatin1String(TANDIX_DATADIR "/") + name;
    const bool inPrefix =
        QDir::cleanPath(programFolder).endsWith(QLatin1String("/" TANDIX_BINDIR)) &&
        prefix.cd(QStringLiteral("..")) && QFileInfo(prefix.filePath(data)).isDir();
    // A writable bin/ of a prefix (~/.local/bin, or /usr/local/bin for root)
    // is still an installation: settings do not belong among programs.
    if (!inPrefix && Writable(programFolder))
        return Beside(programFolder);
    const QString settings = JoinPath(configHome, name);
    // An unwritable folder outside a prefix serves help from itself, and is searched for the
    // encoder after the settings folder.
    if (!inPrefix)
        return {settings, programFolder, {settings, programFolder}, true};
    return {settings,
            prefix.filePath(data),
            {settings, prefix.filePath(QLatin1String(TANDIX_LIBEXECDIR "/") + name)},
            true};
}

std::optional<QString> ProgramFolders::FindEncoder(const QString& program) const {
    for (const QString& folder : encoder)
        if (FileExists(JoinPath(folder, program)))
            return folder;
    return std::nullopt;
}

QString ProgramFolders::EncoderFolder(const QString& program) const {
    // QStringList::value(0) gives an empty string when the encoder list is empty.
    return FindEncoder(program).value_or(encoder.value(0));
}
