#include "processstarter.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The desktop's recording mixers, best first: each opens where the input
// device (the recording source) and its level are chosen.
struct Mixer {
    const char* program;
    QStringList arguments;
};
const Mixer kMixers[] = {
    {"pavucontrol", {QStringLiteral("--tab=4")}},
    {"pavucontrol-qt", {QStringLiteral("--tab=4")}},
    {"gnome-control-center", {QStringLiteral("sound")}},
    {"systemsettings", {QStringLiteral("kcm_pulseaudio")}},
};

QString BaseName(const QString& program) {
    const qsizetype slash =
        std::max(program.lastIndexOf(QLatin1Char('/')), program.lastIndexOf(QLatin1Char('\\')));
    return program.mid(slash + 1).toLower();
}

bool StartDetached(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    const QFileInfo file(program);
    if (file.isAbsolute())
        process.setWorkingDirectory(file.absolutePath());
    return process.startDetached();
}

bool OpenWithDesktop(const QString& target) {
    const QUrl url(target, QUrl::StrictMode);
    const bool web = url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1;
    if (web)
        return QDesktopServices::openUrl(url);
    if (!QFileInfo::exists(target))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(target));
}

} // namespace

DesktopAction ResolveDesktopAction(const CommandLine& command) {
    const QString first = command.text.section(QLatin1Char(' '), 0, 0).toLower();
    if (first == QLatin1String("explorer.exe") || first == QLatin1String("explorer"))
        return {DesktopAction::Kind::Open, command.text.section(QLatin1Char(' '), 1)};
    const QString program = BaseName(command.program);
    if (program == QLatin1String("sndvol32.exe") || program == QLatin1String("sndvol.exe"))
        return {DesktopAction::Kind::RecordingMixer, {}};
    return {DesktopAction::Kind::Program, command.program};
}

// Programs on Linux open no window of their own to minimise; the style only
// matters where they do.
bool ProcessStarter::Start(const CommandLine& command, Style) {
    const DesktopAction action = ResolveDesktopAction(command);
    switch (action.kind) {
    case DesktopAction::Kind::Open:
        return OpenWithDesktop(action.target);
    case DesktopAction::Kind::RecordingMixer:
        for (const Mixer& mixer : kMixers) {
            const QString path = QStandardPaths::findExecutable(QLatin1String(mixer.program));
            if (!path.isEmpty() && StartDetached(path, mixer.arguments))
                return true;
        }
        return false;
    case DesktopAction::Kind::Program:
        break;
    }
    return !command.program.isEmpty() && StartDetached(command.program, command.arguments);
}
