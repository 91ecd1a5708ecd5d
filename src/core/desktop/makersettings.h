#pragma once

#include <QString>

// The maker's addresses that the program links to, kept in one place.
namespace MakerSettings {
inline const QString kWebSite = QStringLiteral("https://www.tandix-recorder.example");
// Built at start-up from kWebSite, which is defined earlier in this same header and so is
// initialized first.
inline const QString kUpdatePage = kWebSite + QStringLiteral("/downloadtherecordersoftware4B.html");
inline const QString kCopyright = QStringLiteral("Copyright \u00A9 2006-2026 Tandix Software");
inline const QString kSupportAddress = QStringLiteral("support@tandix-recorder.example");
struct Site {
    QString name;
    QString address;
};
// Each entry pairs the text shown for a site with the address opened for it.
inline const Site kSites[] = {
    {QStringLiteral("www.tandix-recorder.example"),
     QStringLiteral("https://www.tandix-recorder.example/")},
    {QStringLiteral("radio.tandix-recorder.example"),
     QStringLiteral("https://radio.tandix-recorder.example/")},
    {QStringLiteral("forum.tandix-recorder.example"),
     QStringLiteral("https://forum.tandix-recorder.example/")},
};
} // namespace MakerSettings
