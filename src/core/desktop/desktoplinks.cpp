/*
 * Builds the command lines that the main window hands to the program starter: the Recording
 * Control by Windows version name, Explorer on the recordings folder, and a web address.
 */
#include "desktoplinks.h"

#include "core/files/paths.h"

QString RecordingControlCommand(const QString& versionName, const QString& windowsFolder) {
    // Version names match exactly, letter case included, so an unlisted name gets the Windows
    // folder itself.
    static const QStringList ntFamily{"NT3", "XP", "NT4", "2000"};
    if (ntFamily.contains(versionName))
        return JoinPath(JoinPath(windowsFolder, QStringLiteral("SYSTEM32")),
                        QStringLiteral("SNDVOL32.EXE -R"));
    if (versionName == QLatin1String("Vista") || versionName == QLatin1String("VISTA"))
        return JoinPath(JoinPath(windowsFolder, QStringLiteral("SYSTEM32")),
                        QStringLiteral("SNDVOL.EXE -R"));
    return JoinPath(windowsFolder, QStringLiteral("SNDVOL32.EXE -R"));
}

QStringList RecordingsFolderCommands(const QString& folder, const QString& lastRecordingName) {
    QStringList commands{QStringLiteral("Explorer.exe ") + folder};
    // A name of "empty" leaves out the second command.
    if (lastRecordingName != QLatin1String("empty"))
        commands << QStringLiteral("Explorer.exe ") + JoinPath(folder, lastRecordingName);
    return commands;
}

QString WebPageCommand(const QString& address) {
    return QStringLiteral("explorer ") + address;
}
