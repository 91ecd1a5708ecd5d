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

AudioFormat FormatFor(Quality quality, bool stereo) {
    return {SampleRate(quality), stereo ? 2 : 1, stereo ? 16 : 8};
}

std::optional<Quality> QualityOf(const AudioFormat& format) {
    for (Quality quality : {Quality::Telephone, Quality::Radio, Quality::CD}) {
        if (FormatFor(quality, format.channels == 2) == format)
            return quality;
    }
    return std::nullopt;
}

QString FormatDescription(const AudioFormat& format) {
    const QString channels =
        format.channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo");
    if (const std::optional<Quality> quality = QualityOf(format)) {
        const char* const names[] = {"Telephone", "Radio", "CD"};
        return QStringLiteral("%1 %2").arg(QLatin1String(names[int(*quality)]), channels);
    }
    return QStringLiteral("%1 Hz %2-bit %3")
        .arg(format.samplesPerSecond)
        .arg(format.bitsPerSample)
        .arg(channels);
}
