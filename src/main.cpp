#include "core/files/paths.h"
#include "core/files/programfolders.h"
#include "core/recording/recorder.h"
#include "core/settings/recordingsettings.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/pictures/placement.h"
#include "gui/recordings/recordingswindow.h"
#include "gui/scheduledtasks/scheduledtaskswindow.h"
#include "platform/linux/gststreamplayer.h"
#include "platform/linux/linuxdesktop.h"
#include "platform/linux/logindsleepinhibitor.h"
#include "platform/linux/orphanedrecordings.h"
#include "platform/linux/processrunner.h"
#include "platform/linux/pulsewaveinput.h"
#include "platform/linux/sessionbus.h"
#include "platform/linux/systemdtimers.h"
#include "platform/linux/terminationsignals.h"
#include "platform/linux/wavaudiodevice.h"
#include "platform/qtdialogs.h"
#include "platform/systemclock.h"
#include "platform/userfolders.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

int main(int argc, char* argv[]) {
    // Logout, shutdown and Ctrl+C are caught from the first moment: a signal
    // that comes while the program starts ends it once start-up allows.
    TerminationSignals::Install();
    // Before Qt's X11 accessibility and menu bar look for a session bus.
    DisableSessionBusAutolaunch();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tandix Audio Recorder"));
    // Desktops match the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tandix.AudioRecorder"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    WaveAudioDevice device;
    QtDialogs dialogs;
    SystemClock clock;
    LinuxDesktop desktop;
    PulseWaveInput waveInput;
    GstStreamPlayer streamPlayer;
    ProcessRunner programRunner; // outlives the window: see ProcessRunner
    OrphanedRecordings unsavedRecordings(WaveAudioDevice::DefaultScratchFolder());
    LogindSleepInhibitor sleepInhibitor;
    const ProgramFolders folders = ProgramFolders::Find(
        ProgramFolder(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    if (folders.installed)
        QDir().mkpath(folders.settings);

    // A scheduled start records before any window is built: nothing a window
    // does can delay or stop it.
    Recorder recorder({device, clock, sleepInhibitor, unsavedRecordings, &MusicOrHomeFolder});
    StartRecordingOnOpen(recorder, ReadRecordingSettings(folders.settings),
                         [&waveInput](const QString& input) {
                             const QList<WaveInput::Device> devices = waveInput.Devices();
                             return std::any_of(devices.begin(), devices.end(),
                                                [&input](const WaveInput::Device& device) {
                                                    return device.source == input;
                                                });
                         });

    MainWindow window(Platform{dialogs, desktop, waveInput, streamPlayer, programRunner,
                               unsavedRecordings, folders, &MusicOrHomeFolder},
                      recorder);

    // The program's own "Scheduled Tasks" window keeps the systemd user
    // timers that start it.
    SystemdTimers timers(SystemdTimers::UserUnitFolder(), QCoreApplication::applicationFilePath(),
                         SystemdTimers::DesktopEnvironment(), &SystemdTimers::RunProgram);
    QPointer<ScheduledTasksWindow> scheduledTasks;
    QObject::connect(&window, &MainWindow::scheduledTasksRequested, &window, [&] {
        if (!scheduledTasks) {
            scheduledTasks =
                new ScheduledTasksWindow(timers, {[&window] { return window.recordOnOpen(); },
                                                  [&window] { window.TickRecordOnOpen(); }});
            scheduledTasks->setAttribute(Qt::WA_DeleteOnClose);
            // "Tick it now" follows the main window's box both ways.
            QObject::connect(&window, &MainWindow::recordOnOpenChanged, scheduledTasks,
                             &ScheduledTasksWindow::StartRecordingChanged);
        }
        ShowCentredOver(*scheduledTasks, &window);
    });

    // The recordings window plays through a player of its own, so that a
    // recording played does not stop the station the main window plays.
    GstStreamPlayer recordingPlayer;
    QPointer<RecordingsWindow> recordings;
    QObject::connect(&window, &MainWindow::recordingsRequested, &window, [&] {
        if (!recordings) {
            recordings = new RecordingsWindow(recordingPlayer, desktop, recorder);
            recordings->setAttribute(Qt::WA_DeleteOnClose);
        }
        ShowCentredOver(*recordings, &window);
    });

    // The main window closes the normal way, so a running recording is saved,
    // and then the program's other windows.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window, &MainWindow::EndRun);
    termination.DeliverPending();
    if (!window.runEnded())
        window.Load();
    termination.DeliverPending();
    if (window.runEnded() && !recorder.busy())
        return 0; // ended before the event loop began; everything is saved

    // GStreamer sets itself up on a thread of its own once the capture runs,
    // so a first stream starts without that wait.
    QTimer::singleShot(0, &streamPlayer, &GstStreamPlayer::Prepare);
    const int result = app.exec();
    delete scheduledTasks;
    delete recordings; // before its player
    // The Scheduled Tasks window's last question to systemd uses the timers.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
