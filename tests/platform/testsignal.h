#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

// Writes a 16-bit stereo 44100 Hz WAV holding a sine of the given peak
// amplitude (1.0 = full scale) whose frequency at t seconds is frequencyAt(t),
// in both channels or in the left one only.
bool WriteSineFile(const QString& path, double seconds,
                   const std::function<double(double)>& frequencyAt, double amplitude,
                   bool leftOnly = false);
// The same sine in a 16-bit mono 44100 Hz WAV.
bool WriteMonoSineFile(const QString& path, double seconds,
                       const std::function<double(double)>& frequencyAt, double amplitude);

// A 440 Hz tone at half of full scale in libsndfile's `format` (major type
// | sample type): any format libsndfile writes, FLAC, Ogg and MP3 included.
bool WriteToneFile(const QString& path, int format, int samplesPerSecond, int channels,
                   double seconds);

// Sound bytes that rise in a ramp, so that every byte is known and a byte
// out of place shows.
QByteArray Ramp(qint64 bytes);

// A WAV file read back: its format and its first two channels as floats in
// [-1, 1).
struct SoundFile {
    bool ok = false; // read without an error, and as long as its header says
    int format = 0;  // libsndfile's format word: major type | sample type
    int samplesPerSecond = 0;
    int channels = 0;
    qint64 frames = 0; // as the header states
    QVector<float> firstChannel;
    QVector<float> secondChannel; // empty for mono

    double seconds() const { return samplesPerSecond ? double(frames) / samplesPerSecond : 0; }
};
SoundFile ReadSoundFile(const QString& path);

// RMS level in dB relative to full scale over [fromSecond, toSecond), of the
// first channel or the second.
double RmsDecibels(const SoundFile& sound, double fromSecond, double toSecond, int channel = 0);

// The frequency of a sine in each consecutive window, by counting zero crossings.
QVector<double> WindowFrequencies(const SoundFile& sound, double windowSeconds);
