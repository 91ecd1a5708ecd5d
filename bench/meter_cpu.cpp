// The main window, offscreen, on the real audio server, in one of three
// ways that meter_cpu.sh measures side by side:
//   bench_meter_cpu input FOLDER           the input's level meters on
//   bench_meter_cpu record FOLDER          recording CD stereo, meters showing its levels
//   bench_meter_cpu record-plain FOLDER    the same recording, its sound not measured
// FOLDER holds the program's files and the unsaved recording. It prints
// "ready" once levels flow (or the recording runs) and goes on until killed.
#include "core/recording/qualitypreset.h"
#include "core/recording/recorder.h"
#include "core/run/recordingrun.h"
#include "core/setup/recordingsetup.h"
#include "core/system/sleepinhibitor.h"
#include "gui/mainwindow/mainwindow.h"
#include "platform/linux/desktop/linuxdesktop.h"
#include "platform/linux/desktop/processrunner.h"
#include "platform/linux/playback/gststreamplayer.h"
#include "platform/linux/pulse/pulselevelinput.h"
#include "platform/linux/pulse/pulserecordingcapture.h"
#include "platform/linux/scratch/unsavedscratchfiles.h"
#include "platform/systemclock.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>

#include <cstdio>

namespace {

class PrintedDialogs : public Dialogs {
  public:
    void ShowMessage(QWidget*, const QString& text, const QString&, Icon, Wait) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
};

// Both recordings alike: neither asks the system bus to keep the machine awake.
class NoSleepInhibitor : public SleepInhibitor {
  public:
    void Hold(const QString&) override {}
    void Release() override {}
};

void Ready() {
    std::printf("ready\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    const QByteArray mode = argc == 3 ? argv[1] : "";
    if (mode != "input" && mode != "record" && mode != "record-plain") {
        std::fprintf(stderr, "usage: %s input|record|record-plain FOLDER\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder + QStringLiteral("/program"));
    const QString unsavedFolder = folder + QStringLiteral("/unsaved");

    PulseRecordingCapture::Options options{unsavedFolder, {}};
    options.measureLevels = mode != "record-plain";
    PulseRecordingCapture device(options);
    PrintedDialogs dialogs;
    SystemClock clock;
    LinuxDesktop desktop;
    PulseLevelInput input;
    GstStreamPlayer player;
    UnsavedScratchFiles unsaved(unsavedFolder);
    NoSleepInhibitor sleepInhibitor;
    Recorder recorder({device, clock, sleepInhibitor, unsaved, [folder] { return folder; }});
    const ProgramFolders folders = ProgramFolders::Beside(folder + QStringLiteral("/program"));
    RecordingSetup setup(folders.settings);
    setup.Load();
    setup.SetFolder(folder);
    ProcessRunner runner;
    RecordingRun run(recorder, setup,
                     {.programRunner = runner,
                      .folders = folders,
                      .inputExists = [](const QString&) { return true; },
                      .makeFolder = [](const QString&) { return true; },
                      .notify = [](const QString&, const QString&, bool) {},
                      .scheduleOf = [](const QString&) { return std::optional<Schedule>(); },
                      .now = [] { return QDateTime::currentDateTime(); }});
    MainWindow form(Platform{dialogs, desktop, input, player, runner, unsaved, folders,
                             [folder] { return folder; }},
                    recorder, setup, run);
    form.Load();

    if (mode == "input") {
        QObject::connect(&input, &LevelInput::levels, &app, &Ready, Qt::SingleShotConnection);
        form.StartMeter();
    } else {
        setup.SetQuality(Quality::CD);
        setup.SetChannels(Channels::Stereo);
        if (!run.Start({RunOrigin::Window, {}, {}}))
            return 1;
        Ready();
    }
    return app.exec();
}
