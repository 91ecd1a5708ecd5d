#include "app/form1.h"
#include "common/paths.h"
#include "desktop/scheduledtaskswindow.h"
#include "platform/desktopshell.h"
#include "platform/linux/gststreamplayer.h"
#include "platform/linux/linuxsysteminfo.h"
#include "platform/linux/processstarter.h"
#include "platform/linux/pulsewaveinput.h"
#include "platform/linux/systemdtimers.h"
#include "platform/linux/terminationsignals.h"
#include "platform/linux/wavaudiodevice.h"
#include "platform/qtdialogs.h"
#include "platform/systemclock.h"
#include "platform/userfolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QStyleFactory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tandix Audio Recorder"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    WaveAudioDevice device;
    QtDialogs dialogs;
    SystemClock clock;
    DesktopShell shell;
    PulseWaveInput waveInput;
    GstStreamPlayer streamPlayer;
    ProcessStarter programStarter;
    LinuxSystemInfo systemInfo;
    Form1 window(Platform{device, dialogs, clock, shell, waveInput, streamPlayer, programStarter,
                          systemInfo, ProgramFolder(), MusicOrHomeFolder()});

    // The desktop has no scheduler window of its own: the program's
    // "Scheduled Tasks" window keeps systemd user timers that start it.
    SystemdTimers timers(SystemdTimers::UserUnitFolder(), QCoreApplication::applicationFilePath(),
                         SystemdTimers::DesktopEnvironment(), &SystemdTimers::RunProgram);
    QPointer<ScheduledTasksWindow> scheduledTasks;
    shell.AddControlPanelItem(QStringLiteral("Scheduled Tasks"), [&] {
        if (!scheduledTasks) {
            scheduledTasks =
                new ScheduledTasksWindow(timers, {[&window] { return window.Check2->isChecked(); },
                                                  [&window] { window.Check2->setChecked(true); }});
            scheduledTasks->setAttribute(Qt::WA_DeleteOnClose);
        }
        scheduledTasks->show();
        scheduledTasks->raise();
    });

    // Logout, shutdown and Ctrl+C close the main window the normal way, so a
    // running recording is saved, and then the program's other windows.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window, [&window] {
        window.close();
        QApplication::closeAllWindows();
    });

    window.Load();
    const int result = app.exec();
    delete scheduledTasks;
    return result;
}
