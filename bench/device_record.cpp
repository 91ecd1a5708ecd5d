// Records CD stereo through the capture device until SIGINT or SIGTERM, then
// saves to the path given; device_cpu.sh measures its CPU time.
#include "core/recording/qualitypreset.h"
#include "platform/linux/wavaudiodevice.h"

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

    WaveAudioDevice device({QString::fromLocal8Bit(argv[1]), {}});
    device.Send("open new type waveaudio alias capture");
    device.Send(PresetCommand(PresetFor(Quality::CD, true)));
    if (device.Send("record capture") != DeviceError::None) {
        std::fprintf(stderr, "cannot record\n");
        return 1;
    }
    std::printf("recording\n");
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    const DeviceError saved =
        device.Send(QStringLiteral("save capture ") + QString::fromLocal8Bit(argv[2]));
    return saved == DeviceError::None ? 0 : 1;
}
