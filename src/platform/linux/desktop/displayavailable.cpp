#include "platform/linux/desktop/displayavailable.h"

namespace {

bool IsOption(const QString& argument, const char* name) {
    // Qt reads "--platform" as "-platform".
    const QString option = QString::fromLatin1(name);
    return argument == QLatin1Char('-') + option || argument == QLatin1String("--") + option;
}

} // namespace

bool DisplayAvailable(const QStringList& arguments, const QProcessEnvironment& environment) {
    QString platforms = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (IsOption(arguments[i], "platform"))
            platforms = arguments[i + 1];
        else if (IsOption(arguments[i], "display"))
            return true; // an X11 display named on the command line
    }
    const bool x11Display = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    if (platforms.trimmed().isEmpty()) {
        // Qt's own choice: Wayland in a Wayland session (on its default
        // socket when WAYLAND_DISPLAY is unset), else X11.
        return x11Display || !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
               environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    }
    // Qt tries each platform of a list such as "wayland;xcb" in turn; each
    // may carry options after a colon ("xcb:option").
    for (const QString& platform : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (platform.section(QLatin1Char(':'), 0, 0).trimmed() != QLatin1String("xcb"))
            return true;
    }
    return x11Display;
}

QString NoDisplayMessage() {
    return QStringLiteral(
        "tandix-audio-recorder: no display to open the window on (DISPLAY is not set): start it "
        "in a desktop session, or record without the window with --record --no-window\n");
}
