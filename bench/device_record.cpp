// Records CD stereo through the capture device until SIGINT or SIGTERM, then
// saves to the path given; device_cpu.sh measures its CPU time.
#include "core/recording/qualitypreset.h"
#include "platform/linux/pulse/pulserecordingcapture.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <csignal>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SCRATCH_FOLDER OUTPUT.wav\n", argv[0]);
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr); // the audio thread inherits the mask

    // A save across file systems answers through the event loop.
    QCoreApplication application(argc, argv);
    PulseRecordingCapture device({QString::fromLocal8Bit(argv[1]), {}});
    if (device.Open(FormatFor(Quality::CD, true), {}) != CaptureError::None ||
        device.Start() != CaptureError::None) {
        std::fprintf(stderr, "cannot record: %s\n", qPrintable(device.ErrorDetail()));
        return 1;
    }
    std::printf("recording\n");
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);

    QEventLoop loop;
    bool answered = false;
    CaptureError saved = CaptureError::None;
    QObject::connect(&device, &CapturePort::saveFinished, &loop, [&](CaptureError result) {
        answered = true;
        saved = result;
        loop.quit();
    });
    device.Save(QString::fromLocal8Bit(argv[2]));
    if (!answered)
        loop.exec();
    if (saved != CaptureError::None)
        std::fprintf(stderr, "cannot save: %s\n", qPrintable(device.ErrorDetail()));
    return saved == CaptureError::None ? 0 : 1;
}
