#include "core/files/paths.h"
#include "core/files/programfolders.h"
#include "core/options/commandlinerun.h"
#include "core/options/programoptions.h"
#include "core/recording/capturerouter.h"
#include "core/recording/recorder.h"
#include "core/schedules/scheduleresults.h"
#include "core/settings/recordingsettings.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/pictures/placement.h"
#include "gui/recordings/recordingswindow.h"
#include "gui/scheduledtasks/scheduledtaskswindow.h"
#include "platform/linux/desktop/displayavailable.h"
#include "platform/linux/desktopnotifier.h"
#include "platform/linux/gststreamplayer.h"
#include "platform/linux/linuxdesktop.h"
#include "platform/linux/logindsleepinhibitor.h"
#include "platform/linux/orphanedrecordings.h"
#include "platform/linux/processrunner.h"
#include "platform/linux/pulsewaveinput.h"
#include "platform/linux/sessionbus.h"
#include "platform/linux/station/stationcapture.h"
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
#include <cstdio>

namespace {

void Print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Whether the audio server has an input of that name.
bool InputExists(WaveInput& waveInput, const QString& input) {
    const QList<WaveInput::Device> devices = waveInput.Devices();
    return std::any_of(devices.begin(), devices.end(), [&input](const WaveInput::Device& device) {
        return device.source == input;
    });
}

ProgramFolders FindProgramFolders() {
    const ProgramFolders folders = ProgramFolders::Find(
        ProgramFolder(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    if (folders.installed)
        QDir().mkpath(folders.settings);
    return folders;
}

SystemdTimers UserTimers() {
    return SystemdTimers(SystemdTimers::UserUnitFolder(), QCoreApplication::applicationFilePath(),
                         SystemdTimers::DesktopEnvironment(), &SystemdTimers::RunProgram);
}

CommandLineRunPorts RunPorts(WaveInput& waveInput, Notifier& notifier, const SystemdTimers& timers,
                             const ScheduleResults& results) {
    CommandLineRunPorts ports;
    ports.notify = [&notifier](const QString& summary, const QString& body, bool failure) {
        notifier.Notify(summary, body, failure);
    };
    ports.scheduleOf = [&timers](const QString& name) -> std::optional<Schedule> {
        if (const std::optional<ScheduledRecording> recording = timers.Find(name))
            return recording->schedule;
        return std::nullopt;
    };
    ports.results = &results;
    ports.now = [] { return QDateTime::currentDateTime(); };
    ports.inputExists = [&waveInput](const QString& input) {
        return InputExists(waveInput, input);
    };
    ports.makeFolder = [](const QString& folder) { return QDir().mkpath(folder); };
    return ports;
}

// --no-window: the recording alone, on the terminal or under a timer, with
// no display needed. A termination signal saves it and ends the run.
int RecordWithoutWindow(int& argc, char** argv, const ProgramOptions& options) {
    DisableSessionBusAutolaunch(); // no bus is started for a notification
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tandix Audio Recorder"));
    WaveAudioDevice device;
    SystemClock clock;
    PulseWaveInput waveInput;
    OrphanedRecordings unsavedRecordings(WaveAudioDevice::DefaultScratchFolder());
    LogindSleepInhibitor sleepInhibitor;
    DesktopNotifier notifier;
    const ProgramFolders folders = FindProgramFolders();
    const SystemdTimers timers = UserTimers();
    const ScheduleResults results(ScheduleResultsFolder());

    // A station recorded as it is broadcast needs no sound card: a capture
    // of its own, beside the audio server's.
    StationCapture station;
    CaptureRouter capture(device, station);
    Recorder recorder({capture, clock, sleepInhibitor, unsavedRecordings, &MusicOrHomeFolder});
    CommandLineRun run(recorder, RunPorts(waveInput, notifier, timers, results));
    QObject::connect(&run, &CommandLineRun::finished, &app, &QCoreApplication::exit);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &recorder, [&recorder] {
        if (recorder.busy())
            recorder.Stop(); // the run finishes once it is saved
    });
    run.Start(options, ReadRecordingSettings(folders.settings));
    // What an earlier run left unsaved is saved at once, beside this
    // recording: nobody is there to ask. The live recording is locked.
    recorder.RemoveUnfinishedCopies();
    recorder.SaveUnsavedRecordings();
    termination.DeliverPending();
    return app.exec();
}

} // namespace

int main(int argc, char* argv[]) {
    // Logout, shutdown and Ctrl+C are caught from the first moment: a signal
    // that comes while the program starts ends it once start-up allows.
    TerminationSignals::Install();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ParsedCommandLine commandLine = ParseCommandLine(arguments);
    switch (commandLine.action) {
    case ParsedCommandLine::Action::Help:
        Print(stdout, UsageText());
        return 0;
    case ParsedCommandLine::Action::Version:
        Print(stdout, VersionText());
        return 0;
    case ParsedCommandLine::Action::Error:
        Print(stderr, commandLine.error + QLatin1Char('\n'));
        return kUsageStatus;
    case ParsedCommandLine::Action::Run:
        break;
    }
    const ProgramOptions& options = commandLine.options;
    if (options.noWindow)
        return RecordWithoutWindow(argc, argv, options);

    // Before Qt's X11 accessibility and menu bar look for a session bus.
    DisableSessionBusAutolaunch();
    if (!DisplayAvailable(arguments, QProcessEnvironment::systemEnvironment())) {
        Print(stderr, NoDisplayMessage()); // rather than Qt's abort
        return kUsageStatus;
    }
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
    DesktopNotifier notifier;
    const ProgramFolders folders = FindProgramFolders();
    // The program's own "Scheduled Tasks" window keeps the systemd user
    // timers that record.
    SystemdTimers timers = UserTimers();
    const ScheduleResults results(ScheduleResultsFolder());

    // A recording that the command line or the settings start begins before
    // any window is built: nothing a window does can delay or stop it.
    // A station recorded as it is broadcast needs no sound card: a capture
    // of its own, beside the audio server's.
    StationCapture station;
    CaptureRouter capture(device, station);
    Recorder recorder({capture, clock, sleepInhibitor, unsavedRecordings, &MusicOrHomeFolder});
    CommandLineRun run(recorder, RunPorts(waveInput, notifier, timers, results));
    const RecordingSettings settings = ReadRecordingSettings(folders.settings);
    if (options.record)
        run.Start(options, settings);
    else
        StartRecordingOnOpen(recorder, settings, [&waveInput](const QString& input) {
            return InputExists(waveInput, input);
        });

    MainWindow window(Platform{dialogs, desktop, waveInput, streamPlayer, programRunner,
                               unsavedRecordings, folders, &MusicOrHomeFolder},
                      recorder);
    if (options.record) {
        window.SetCommandLineRun();
        QObject::connect(&run, &CommandLineRun::finished, &window, &MainWindow::EndRun);
    }
    QPointer<ScheduledTasksWindow> scheduledTasks;
    QObject::connect(&window, &MainWindow::scheduledTasksRequested, &window, [&] {
        if (!scheduledTasks) {
            scheduledTasks =
                new ScheduledTasksWindow(timers, results, window.ScheduleChoicesOffered());
            scheduledTasks->setAttribute(Qt::WA_DeleteOnClose);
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
    if (window.runEnded() && !recorder.busy() && (!options.record || run.done()))
        return run.done() ? run.status() : 0; // ended before the event loop began; all saved

    // GStreamer sets itself up on a thread of its own once the capture runs,
    // so a first stream starts without that wait.
    QTimer::singleShot(0, &streamPlayer, &GstStreamPlayer::Prepare);
    const int result = app.exec();
    delete scheduledTasks;
    delete recordings; // before its player
    // The Scheduled Tasks window's last question to systemd uses the timers.
    QThreadPool::globalInstance()->waitForDone();
    return run.done() ? run.status() : result;
}
