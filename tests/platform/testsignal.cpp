/*
 * Builds and measures test audio through libsndfile. WriteSine synthesises a sine whose frequency
 * may change over time, and the three public writers differ only in channels, format and rate.
 * ReadSoundFile loads a file's first two channels as floats, which RmsDecibels and
 * WindowFrequencies then measure for level and pitch. Ramp makes raw bytes in a known pattern.
 */
#include "platform/testsignal.h"

#include <QFile>

#include <sndfile.h>

#include <cmath>
#include <numbers>

namespace {
constexpr int kToneRate = 44100;

// A sine in `channels` channels, or in the left one of two only, at `rate`
// in libsndfile's `format`.
bool WriteSine(const QString& path, double seconds,
               const std::function<double(double)>& frequencyAt, double amplitude, int channels,
               bool leftOnly, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16, int rate = kToneRate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    // Truncates toward zero, so 1.5 s at 44100 Hz gives 66150 frames.
    const auto frames = static_cast<qint64>(seconds * rate);
    // Interleaved, so the sample of channel c in frame i sits at channels * i + c.
    QVector<float> data(frames * channels);
    double phase = 0;
    for (qint64 i = 0; i < frames; ++i) {
        const float value = static_cast<float>(amplitude * std::sin(phase));
        for (int channel = 0; channel < channels; ++channel)
            data[channels * i + channel] = leftOnly && channel > 0 ? 0.0f : value;

        // Advancing the phase by 2π·f/rate each frame keeps the sine continuous when frequencyAt
        // changes, and f is taken at the frame's own time i / rate.
        phase += 2 * std::numbers::pi * frequencyAt(double(i) / rate) / rate;
    }
    // The file is closed even after a short write, and either failure makes the result false.
    const bool ok = sf_writef_float(file, data.constData(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

} // namespace

bool WriteSineFile(const QString& path, double seconds,
                   const std::function<double(double)>& frequencyAt, double amplitude,
                   bool leftOnly) {
    return WriteSine(path, seconds, frequencyAt, amplitude, 2, leftOnly);
}

bool WriteMonoSineFile(const QString& path, double seconds,
                       const std::function<double(double)>& frequencyAt, double amplitude) {
    return WriteSine(path, seconds, frequencyAt, amplitude, 1, false);
}

bool WriteToneFile(const QString& path, int format, int samplesPerSecond, int channels,
                   double seconds) {
    return WriteSine(
        path, seconds, [](double) { return 440.0; }, 0.5, channels, false, format,
        samplesPerSecond);
}

SoundFile ReadSoundFile(const QString& path) {
    SoundFile sound;
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return sound;
    sound.format = info.format;
    sound.samplesPerSecond = info.samplerate;
    sound.channels = info.channels;
    sound.frames = info.frames;
    // Read to the end in blocks: a damaged file may state any length.
    constexpr sf_count_t kBlock = 65536;
    QVector<float> block(kBlock * info.channels);
    for (sf_count_t read; (read = sf_readf_float(file, block.data(), kBlock)) > 0;) {
        for (sf_count_t i = 0; i < read; ++i) {
            // Only channels 0 and 1 of each interleaved frame are kept.
            sound.firstChannel.append(block[i * info.channels]);
            if (info.channels > 1)
                sound.secondChannel.append(block[i * info.channels + 1]);
        }
    }
    // A file whose frames read differ from the header's count is not ok, even when every read
    // succeeded.
    sound.ok = sf_error(file) == SF_ERR_NO_ERROR && sound.firstChannel.size() == info.frames;
    sf_close(file);
    return sound;
}

double RmsDecibels(const SoundFile& sound, double fromSecond, double toSecond, int channel) {
    const QVector<float>& samples = channel == 0 ? sound.firstChannel : sound.secondChannel;
    const auto from = static_cast<qsizetype>(fromSecond * sound.samplesPerSecond);
    const auto to =
        std::min(samples.size(), static_cast<qsizetype>(toSecond * sound.samplesPerSecond));
    // An empty or inverted range, including a start past the data, gives negative infinity instead
    // of dividing by zero.
    if (to <= from)
        return -INFINITY;
    double sum = 0;
    for (qsizetype i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    // Mean square to decibels: a full-scale sine has mean square 0.5, about -3.01 dB, and half
    // amplitude gives 0.125, about -9.03 dB.
    return 10 * std::log10(sum / double(to - from));
}

QVector<double> WindowFrequencies(const SoundFile& sound, double windowSeconds) {
    QVector<double> frequencies;
    const auto window = static_cast<qsizetype>(windowSeconds * sound.samplesPerSecond);
    for (qsizetype start = 0; start + window <= sound.firstChannel.size(); start += window) {
        int crossings = 0;
        for (qsizetype i = start + 1; i < start + window; ++i) {
            if ((sound.firstChannel[i - 1] < 0) != (sound.firstChannel[i] < 0))
                ++crossings;
        }
        // A sine crosses zero twice per cycle, so 440 Hz over a 0.1 s window gives about 88
        // crossings, and 88 / 0.2 = 440.
        frequencies.append(crossings / (2 * windowSeconds));
    }
    return frequencies;
}

QByteArray Ramp(qint64 bytes) {
    QByteArray sound(bytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < sound.size(); ++i)
        sound[i] = char(i % 251);
    return sound;
}
