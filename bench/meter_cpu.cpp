// CPU cost of the running level meters: the main window, offscreen, with
// the real wave input on the audio server, metering for the given seconds.
#include "core/recording/recorder.h"
#include "gui/mainwindow/mainwindow.h"
#include "platform/linux/gststreamplayer.h"
#include "platform/linux/linuxdesktop.h"
#include "platform/linux/logindsleepinhibitor.h"
#include "platform/linux/orphanedrecordings.h"
#include "platform/linux/processrunner.h"

#include "platform/linux/pulsewaveinput.h"

#include "platform/linux/wavaudiodevice.h"
#include "platform/systemclock.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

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

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    QTemporaryDir program;
    WaveAudioDevice device({program.filePath("unsaved"), {}});
    PrintedDialogs dialogs;
    SystemClock clock;
    LinuxDesktop desktop;
    PulseWaveInput input;
    GstStreamPlayer player;
    OrphanedRecordings unsaved(program.filePath("unsaved"));
    LogindSleepInhibitor sleepInhibitor;
    Recorder recorder(
        {device, clock, sleepInhibitor, unsaved, [&program] { return program.path(); }});
    ProcessRunner runner;
    MainWindow form(Platform{dialogs, desktop, input, player, runner, unsaved,
                             ProgramFolders::Beside(program.path()),
                             [&program] { return program.path(); }},
                    recorder);
    form.Load();

    int buffers = 0;
    QObject::connect(&input, &WaveInput::bufferReady, [&buffers] { ++buffers; });
    const double before = CpuSeconds();
    form.StartMeter();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double used = CpuSeconds() - before;
    std::printf("meters ran %d s: %d buffers (%.1f a second), %.3f s CPU, %.3f%% of one core\n",
                seconds, buffers, double(buffers) / seconds, used, 100 * used / seconds);
    return 0;
}
