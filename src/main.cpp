#include "app/form1.h"
#include "common/paths.h"
#include "platform/desktopshell.h"
#include "platform/linux/gststreamplayer.h"
#include "platform/linux/processstarter.h"
#include "platform/linux/pulsewaveinput.h"
#include "platform/linux/terminationsignals.h"
#include "platform/linux/wavaudiodevice.h"
#include "platform/qtdialogs.h"
#include "platform/systemclock.h"
#include "platform/userfolders.h"

#include <QApplication>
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
    Form1 window(Platform{device, dialogs, clock, shell, waveInput, streamPlayer, programStarter,
                          ProgramFolder(), MusicOrHomeFolder()});

    // Logout, shutdown and Ctrl+C close the window the normal way, so a
    // running recording is saved.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window,
                     [&window] { window.close(); });

    window.Load();
    return app.exec();
}
