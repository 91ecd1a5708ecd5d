#include "core/files/paths.h"
#include "core/files/programfolders.h"
#include "core/options/programoptions.h"
#include "core/recording/capturerouter.h"
#include "core/recording/recorder.h"
#include "core/run/recordingrun.h"
#include "core/schedules/scheduleresults.h"
#include "core/setup/recordingsetup.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/pictures/placement.h"
#include "gui/recordings/recordingswindow.h"
#include "gui/scheduledtasks/scheduledtaskswindow.h"
#include "platform/linux/desktop/desktopnotifier.h"
#include "platform/linux/desktop/displayavailable.h"
#include "platform/linux/desktop/linuxdesktop.h"
#include "platform/linux/desktop/logindsleepinhibitor.h"
#include "platform/linux/desktop/processrunner.h"
#include "platform/linux/desktop/sessionbus.h"
#include "platform/linux/desktop/systemdtimers.h"
#include "platform/linux/desktop/terminationsignals.h"
#include "platform/linux/playback/gststreamplayer.h"
#include "platform/linux/pulse/pulselevelinput.h"
#include "platform/linux/pulse/pulserecordingcapture.h"
#include "platform/linux/scratch/scratchfolder.h"
#include "platform/linux/scratch/unsavedscratchfiles.h"
#include "platform/linux/station/stationcapture.h"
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
#include <memory>

namespace {

void Print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

ProgramFolders FindProgramFolders() {
    const ProgramFolders folders = ProgramFolders::Find(
        ProgramFolder(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    if (folders.installed)
        QDir().mkpath(folders.settings);
    return folders;
}

// The operating-system services every run needs, window or not, built once.
struct Backends {
    PulseRecordingCapture device;
    // A station recorded as it is broadcast needs no sound card: a capture
    // of its own, beside the audio server's.
    StationCapture station;
    CaptureRouter capture{device, station};
    SystemClock clock;
    PulseLevelInput levelInput;
    ProcessRunner programRunner; // outlives the windows: see ProcessRunner
    UnsavedScratchFiles unsavedRecordings{DefaultScratchFolder()};
    LogindSleepInhibitor sleepInhibitor;
    DesktopNotifier notifier;
    const ProgramFolders folders = FindProgramFolders();
    // The program's own "Scheduled Tasks" window keeps the systemd user
    // timers that record.
    SystemdTimers timers{SystemdTimers::UserUnitFolder(), QCoreApplication::applicationFilePath(),
                         SystemdTimers::DesktopEnvironment(), &SystemdTimers::RunProgram};
    const ScheduleResults results{ScheduleResultsFolder()};

    // Whether the audio server has an input of that name.
    bool InputExists(const QString& input) {
        const QList<LevelInput::Device> devices = levelInput.Devices();
        return std::any_of(devices.begin(), devices.end(),
                           [&input](const LevelInput::Device& d) { return d.source == input; });
    }

    RunPorts Ports() {
        return {.programRunner = programRunner,
                .folders = folders,
                .inputExists = [this](const QString& input) { return InputExists(input); },
                .makeFolder = [](const QString& folder) { return QDir().mkpath(folder); },
                .notify = [this](const QString& summary, const QString& body,
                                 bool failure) { notifier.Notify(summary, body, failure); },
                .scheduleOf = [this](const QString& name) -> std::optional<Schedule> {
                    if (const std::optional<ScheduledRecording> recording = timers.Find(name))
                        return recording->schedule;
                    return std::nullopt;
                },
                .results = &results,
                .now = [] { return QDateTime::currentDateTime(); }};
    }
};

// --no-window: the recording alone, on the terminal or under a timer, with
// no display needed. A termination signal saves it and ends the run.
int RecordWithoutWindow(QCoreApplication& app, Recorder& recorder, RecordingRun& run) {
    QObject::connect(&run, &RecordingRun::ended, &app, &QCoreApplication::exit);
    QObject::connect(&run, &RecordingRun::inputFallback, &app,
                     [](const QString& text) { Print(stderr, text + QLatin1Char('\n')); });
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &recorder, [&recorder] {
        if (recorder.busy())
            recorder.Stop(); // the run ends once it is saved
    });
    // What an earlier run left unsaved is saved at once, beside this
    // recording: nobody is there to ask. The live recording is locked.
    recorder.RemoveUnfinishedCopies();
    recorder.SaveUnsavedRecordings();
    termination.DeliverPending();
    return app.exec();
}

// The main window over the recorder, and the windows it asks for.
int ShowWindows(QApplication& app, Backends& backends, Recorder& recorder, RecordingSetup& setup,
                RecordingRun& run) {
    QtDialogs dialogs;
    LinuxDesktop desktop;
    GstStreamPlayer streamPlayer;
    MainWindow window(Platform{dialogs, desktop, backends.levelInput, streamPlayer,
                               backends.programRunner, backends.unsavedRecordings, backends.folders,
                               &MusicOrHomeFolder},
                      recorder, setup, run);
    QPointer<ScheduledTasksWindow> scheduledTasks;
    QObject::connect(&window, &MainWindow::scheduledTasksRequested, &window, [&] {
        if (!scheduledTasks) {
            scheduledTasks = new ScheduledTasksWindow(backends.timers, backends.results,
                                                      window.ScheduleChoicesOffered());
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
    if (window.runEnded() && !recorder.busy() && (!run.commandLine() || run.done()))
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

    // Before Qt's X11 accessibility and menu bar look for a session bus, and
    // so that a notification starts no bus.
    DisableSessionBusAutolaunch();
    std::unique_ptr<QCoreApplication> app;
    if (options.noWindow) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        if (!DisplayAvailable(arguments, QProcessEnvironment::systemEnvironment())) {
            Print(stderr, NoDisplayMessage()); // rather than Qt's abort
            return kUsageStatus;
        }
        app = std::make_unique<QApplication>(argc, argv);
        // Desktops match the window to its menu entry and icon by this name.
        QGuiApplication::setDesktopFileName(QStringLiteral("org.tandix.AudioRecorder"));
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    QCoreApplication::setApplicationName(QStringLiteral("Tandix Audio Recorder"));

    Backends backends;
    Recorder recorder({backends.capture, backends.clock, backends.sleepInhibitor,
                       backends.unsavedRecordings, &MusicOrHomeFolder});
    RecordingSetup setup(backends.folders.settings);
    setup.Load();
    RecordingRun run(recorder, setup, backends.Ports());

    // A recording that the command line or the settings start begins before
    // any window is built: nothing a window does can delay or stop it.
    if (options.record)
        run.Start({RunOrigin::CommandLine, options.request, options.scheduled});
    else if (!options.noWindow && setup.startedWhenOpened())
        run.Start({RunOrigin::Opened, {}, {}});

    if (options.noWindow)
        return RecordWithoutWindow(*app, recorder, run);
    return ShowWindows(static_cast<QApplication&>(*app), backends, recorder, setup, run);
}
