#include "qualitypreset.h"

#include <utility>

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

AudioFormat FormatFor(Quality quality, bool stereo) {
    return {SampleRate(quality), stereo ? 2 : 1, stereo ? 16 : 8};
}

QString FormatDescription(const AudioFormat& format) {
    const std::pair<Quality, const char*> qualities[] = {
        {Quality::Telephone, "Telephone"}, {Quality::Radio, "Radio"}, {Quality::CD, "CD"}};
    const QString channels =
        format.channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo");
    for (const auto& [quality, name] : qualities) {
        if (FormatFor(quality, format.channels == 2) == format)
            return QStringLiteral("%1 %2").arg(QLatin1String(name), channels);
    }
    return QStringLiteral("%1 Hz %2-bit %3")
        .arg(format.samplesPerSecond)
        .arg(format.bitsPerSample)
        .arg(channels);
}
