// The CPU cost of encoding while recording, which encode_cpu.sh compares
// with the reference encoders:
//   bench_encode_cpu music SECONDS RATE OUT.wav
//       writes SECONDS of music-like 16-bit stereo at RATE: chords that
//       change every two seconds, a bass line, drum hits and a little noise,
//       moving between the channels
//   bench_encode_cpu ours FORMAT LEVEL IN.wav FOLDER
//       encodes IN.wav with EncodedScratchFile in the capture's 25 ms pieces
//   bench_encode_cpu theirs PROGRAM ARGUMENT...
//       runs a reference encoder
// The last two print the CPU time (user + system) of the encoding alone, in
// seconds: ours after the sound is read into memory, theirs as the child's.
#include "platform/linux/scratch/encodedscratchfile.h"

#include <QByteArray>
#include <QString>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <optional>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double Seconds(const timeval& time) {
    return double(time.tv_sec) + time.tv_usec / 1e6;
}

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

int WriteMusic(double seconds, int rate, const char* path) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (!file)
        return 1;
    // The same music at every rate: the noise is drawn from a fixed seed.
    std::mt19937 random(20261217);
    std::normal_distribution<double> noise(0, 1);
    static constexpr double kChords[4][3] = {{261.63, 329.63, 392.00},
                                             {220.00, 261.63, 329.63},
                                             {174.61, 220.00, 261.63},
                                             {196.00, 246.94, 293.66}};
    const auto frames = static_cast<long>(seconds * rate);
    std::vector<short> block(2 * size_t(rate));
    double hiss = 0;
    for (long start = 0; start < frames; start += rate) {
        const long count = std::min<long>(rate, frames - start);
        for (long i = 0; i < count; ++i) {
            const double t = double(start + i) / rate;
            const double* chord = kChords[long(t / 2) % 4];
            const double beat = std::fmod(t, 0.5);
            double left = 0;
            double right = 0;
            // Three voices with a few harmonics each, panned apart.
            for (int voice = 0; voice < 3; ++voice) {
                double tone = 0;
                for (int harmonic = 1; harmonic <= 6; ++harmonic)
                    tone += std::sin(2 * std::numbers::pi * chord[voice] * harmonic * t + voice) /
                            (harmonic * harmonic);
                const double pan = 0.5 + 0.4 * std::sin(0.3 * t + 2 * voice);
                left += 0.12 * tone * (1 - pan);
                right += 0.12 * tone * pan;
            }
            const double bass =
                0.2 * std::sin(2 * std::numbers::pi * chord[0] / 2 * t) * std::exp(-3 * beat);
            // A drum hit on every beat: noise that dies away; hiss under all.
            hiss = 0.9 * hiss + 0.1 * noise(random);
            const double drum = 0.25 * noise(random) * std::exp(-30 * beat);
            left += bass + drum + 0.02 * hiss;
            right += bass + 0.8 * drum + 0.02 * hiss;
            block[2 * i] = short(std::lround(std::clamp(left, -1.0, 1.0) * 32767));
            block[2 * i + 1] = short(std::lround(std::clamp(right, -1.0, 1.0) * 32767));
        }
        sf_writef_short(file, block.data(), count);
    }
    return sf_close(file);
}

int EncodeOurs(const QString& formatName, int level, const char* in, const QString& folder) {
    SF_INFO info{};
    SNDFILE* file = sf_open(in, SFM_READ, &info);
    if (!file)
        return 1;
    QByteArray pcm(info.frames * info.channels * 2, Qt::Uninitialized);
    sf_readf_short(file, reinterpret_cast<short*>(pcm.data()), info.frames);
    sf_close(file);

    const AudioFormat format{info.samplerate, info.channels, 16};
    const std::optional<FileFormat> fileFormat = FileFormatFromName(formatName);
    if (!fileFormat)
        return 2;
    const double before = CpuSeconds(RUSAGE_SELF);
    RecordingTags tags;
    tags.title = QStringLiteral("Benchmark");
    auto encoded = EncodedScratchFile::Create(folder, format, {*fileFormat, level}, tags);
    if (!encoded)
        return 1;
    // The capture's pieces: 25 ms.
    const qint64 piece = qint64(format.samplesPerSecond / 40) * format.bytesPerFrame();
    for (qint64 at = 0; at < pcm.size(); at += piece) {
        if (!encoded->Append(pcm.constData() + at, std::min(piece, pcm.size() - at)))
            return 1;
    }
    if (!encoded->Finish())
        return 1;
    std::printf("%.3f\n", CpuSeconds(RUSAGE_SELF) - before);
    return 0;
}

int EncodeTheirs(char* argv[]) {
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return 1;
    std::printf("%.3f\n", CpuSeconds(RUSAGE_CHILDREN));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const QByteArray mode = argc > 1 ? argv[1] : "";
    if (mode == "music" && argc == 5)
        return WriteMusic(std::atof(argv[2]), std::atoi(argv[3]), argv[4]);
    if (mode == "ours" && argc == 6)
        return EncodeOurs(QString::fromLatin1(argv[2]), std::atoi(argv[3]), argv[4],
                          QString::fromLocal8Bit(argv[5]));
    if (mode == "theirs" && argc > 2)
        return EncodeTheirs(argv + 2);
    std::fprintf(stderr,
                 "usage: %s music SECONDS RATE OUT.wav\n"
                 "       %s ours FORMAT LEVEL IN.wav FOLDER\n"
                 "       %s theirs PROGRAM ARGUMENT...\n",
                 argv[0], argv[0], argv[0]);
    return 2;
}
