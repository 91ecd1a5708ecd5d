#pragma once

#include <QString>

// The recording qualities offered in the main window and the set command that
// puts the capture device into each one's format.
enum class Quality { Telephone, Radio, CD };

struct QualityPreset {
    Quality quality;
    bool stereo;
    int samplesPerSecond;
    int channels;
    int bitsPerSample;

    int blockAlign() const { return channels * bitsPerSample / 8; }
    int bytesPerSecond() const { return samplesPerSecond * blockAlign(); }
};

// Stereo presets are 16-bit, mono presets 8-bit.
QualityPreset PresetFor(Quality quality, bool stereo);

// The set command for the device known as `alias`, for example
// "set capture   format tag 1 channels 2 samplespersec 44100 ...".
QString PresetCommand(const QualityPreset& preset,
                      const QString& alias = QStringLiteral("capture"));
