/*
 * Maps the window's quality and channel choices to audio formats and back. FormatFor builds a
 * format from a rate per quality and a channel count and sample size per choice. ChannelsOf and
 * QualityOf invert it by trying each choice in turn against FormatFor, so the forward mapping
 * serves both directions. FormatDescription names a format through that reverse lookup, falling
 * back to its plain rate and sample size.
 */
#include "qualitypreset.h"

namespace {

int SampleRate(Quality quality) {
    switch (quality) {
    case Quality::Telephone:
        return 11025;
    case Quality::Radio:
        return 22050;
    case Quality::CD:
        // CD leaves the switch, so a value outside the enum also ends at 44100.
        break;
    }
    return 44100;
}

} // namespace

AudioFormat FormatFor(Quality quality, Channels channels) {
    switch (channels) {
    case Channels::Mono:
        return {SampleRate(quality), 1, 8};
    case Channels::Mono16:
        return {SampleRate(quality), 1, 16};
    case Channels::Stereo:
        break;
    }
    return {SampleRate(quality), 2, 16};
}

AudioFormat FormatFor(Quality quality, bool stereo) {
    return FormatFor(quality, stereo ? Channels::Stereo : Channels::Mono);
}

std::optional<Quality> QualityOf(const AudioFormat& format) {
    const std::optional<Channels> channels = ChannelsOf(format);
    if (!channels)
        return std::nullopt;
    for (Quality quality : {Quality::Telephone, Quality::Radio, Quality::CD}) {
        // The whole format must match, rate included: 48000 Hz 16-bit stereo has Stereo channels
        // but no quality.
        if (FormatFor(quality, *channels) == format)
            return quality;
    }
    return std::nullopt;
}

std::optional<Channels> ChannelsOf(const AudioFormat& format) {
    for (Channels channels : {Channels::Mono, Channels::Mono16, Channels::Stereo}) {
        // Only channels and sample size are compared; the rate is ignored, so any quality would
        // serve here.
        const AudioFormat offered = FormatFor(Quality::CD, channels);
        if (format.channels == offered.channels && format.bitsPerSample == offered.bitsPerSample)
            return channels;
    }
    return std::nullopt;
}

// 8-bit mono and 16-bit stereo keep the names they have always had; only the
// newer 16-bit mono says its sample size.
QString FormatDescription(const AudioFormat& format) {
    const QString channels =
        format.channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo");
    if (const std::optional<Quality> quality = QualityOf(format)) {
        // Indexed by the enum's value, so the names must keep the order Telephone, Radio, CD.
        const char* const names[] = {"Telephone", "Radio", "CD"};
        const QString described =
            QStringLiteral("%1 %2").arg(QLatin1String(names[int(*quality)]), channels);
        // 22050 Hz, one channel, 16 bits gives "Radio mono 16-bit"; with 8 bits, "Radio mono".
        return ChannelsOf(format) == Channels::Mono16 ? described + QStringLiteral(" 16-bit")
                                                      : described;
    }
    return QStringLiteral("%1 Hz %2-bit %3")
        .arg(format.samplesPerSecond)
        .arg(format.bitsPerSample)
        .arg(channels);
}
