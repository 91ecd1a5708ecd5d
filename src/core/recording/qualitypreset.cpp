#include "qualitypreset.h"

namespace {

int SampleRate(Quality quality) {
    switch (quality) {
    case Quality::Telephone:
        return 11025;
    case Quality::Radio:
        return 22050;
    case Quality::CD:
        break;
    }
    return 44100;
}

} // namespace

QualityPreset PresetFor(Quality quality, bool stereo) {
    return {quality, stereo, SampleRate(quality), stereo ? 2 : 1, stereo ? 16 : 8};
}

QString PresetCommand(const QualityPreset& preset, const QString& alias) {
    // Each piece starts with a blank and the head ends with two, so three
    // blanks stand between the alias and "format"; the command is sent
    // exactly so.
    return QStringLiteral("set ") + alias + QStringLiteral("  ") + QStringLiteral(" format tag 1") +
           QStringLiteral(" channels %1").arg(preset.channels) +
           QStringLiteral(" samplespersec %1").arg(preset.samplesPerSecond) +
           QStringLiteral(" bytespersec %1").arg(preset.bytesPerSecond()) +
           QStringLiteral(" alignment %1").arg(preset.blockAlign()) +
           QStringLiteral(" bitspersample %1").arg(preset.bitsPerSample);
}
