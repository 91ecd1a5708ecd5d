#include "processstarter.h"

#include <QFileInfo>
#include <QProcess>

// Programs on Linux open no window of their own to minimise; the style only
// matters where they do.
bool ProcessStarter::Start(const CommandLine& command, Style) {
    if (command.program.isEmpty())
        return false;
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    const QFileInfo file(command.program);
    if (file.isAbsolute())
        process.setWorkingDirectory(file.absolutePath());
    return process.startDetached();
}
