#pragma once

#include <QString>
#include <QStringList>

// The maker's addresses that the program links to, kept in one place.
namespace MakerSettings {
inline const QString kWebSite = QStringLiteral("https://www.tandix-recorder.example");
inline const QString kUpdatePage = kWebSite + QStringLiteral("/downloadtherecordersoftware4B.html");
inline const QString kCopyright = QStringLiteral("Copyright \u00A9 2006-2026 Tandix Software");
inline const QString kSupportAddress = QStringLiteral("support@tandix-recorder.example");
struct Site {
    QString name;
    QString address;
};
inline const Site kSites[] = {
    {QStringLiteral("www.tandix-recorder.example"),
     QStringLiteral("https://www.tandix-recorder.example/")},
    {QStringLiteral("radio.tandix-recorder.example"),
     QStringLiteral("https://radio.tandix-recorder.example/")},
    {QStringLiteral("forum.tandix-recorder.example"),
     QStringLiteral("https://forum.tandix-recorder.example/")},
};
} // namespace MakerSettings

// The command line that opens the Recording Control for a version name and
// the Windows folder: SNDVOL32.EXE in its SYSTEM32 folder on the NT family,
// SNDVOL.EXE there on Vista, SNDVOL32.EXE in the folder itself otherwise.
QString RecordingControlCommand(const QString& versionName, const QString& windowsFolder);

// The two command lines that open the recordings folder and the last
// recording; the second only once a recording has been saved in this run.
QStringList RecordingsFolderCommands(const QString& folder, const QString& lastRecordingName);

// The command line that opens a web address.
QString WebPageCommand(const QString& address);
