#include "processstarter.h"

#include <QFileInfo>
#include <QProcess>

bool ProcessStarter::Start(const CommandLine& command, Style) {
    if (command.program.isEmpty())
        return false;
    // Programs on Linux open no window of their own to minimise; the style
    // only matters where they do.
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    const QFileInfo program(command.program);
    if (program.isAbsolute())
        process.setWorkingDirectory(program.absolutePath());
    return process.startDetached();
}
