/*
 * Reads a recording's sound with the core's own parsers and turns it into the text the list of
 * recordings shows. ReadSoundFromHeaders opens the file and hands it to the WAV, MPEG or ADTS
 * reader by container. DescribeSound joins the caption, the rate and the sample layout.
 */
#include "recordingsound.h"

#include "framedsound.h"
#include "wavheader.h"

#include <QFile>

namespace {

// "44.1 kHz", "48 kHz", "11.025 kHz".
QString FormatRate(int samplesPerSecond) {
    // Three decimals, then trailing zeros and the dot are dropped: 44100 gives "44.100", then
    // "44.1". 48000 gives "48.000", then "48.", then "48".
    QString kilohertz = QString::number(samplesPerSecond / 1000.0, 'f', 3);
    while (kilohertz.endsWith(QLatin1Char('0')))
        kilohertz.chop(1);
    if (kilohertz.endsWith(QLatin1Char('.')))
        kilohertz.chop(1);
    return kilohertz + QStringLiteral(" kHz");
}

QString FormatChannels(int channels) {
    if (channels == 1)
        return QStringLiteral("mono");
    if (channels == 2)
        return QStringLiteral("stereo");
    return QStringLiteral("%1 channels").arg(channels);
}

QString FormatSamples(const WavHeader& header) {
    switch (header.formatTag) {
    case WavHeader::kPcm:
        return QStringLiteral("%1-bit").arg(header.bitsPerSample);
    case WavHeader::kFloat:
        return QStringLiteral("%1-bit float").arg(header.bitsPerSample);
    case WavHeader::kALaw:
        return QStringLiteral("A-law");
    case WavHeader::kMuLaw:
        return QStringLiteral("µ-law");
    default:
        return QStringLiteral("compressed");
    }
}

std::optional<RecordingSound> ReadWavSound(QIODevice& file) {
    const std::optional<WavHeader> header = ReadWavHeader(file);
    if (!header)
        return std::nullopt;
    return RecordingSound{header->Milliseconds(), header->samplesPerSecond, header->channels,
                          FormatSamples(*header)};
}

} // namespace

std::optional<RecordingSound> ReadSoundFromHeaders(const QString& path, Container container) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    switch (container) {
    case Container::Wav:
        return ReadWavSound(file);
    case Container::Mpeg:
        return ReadMpegSound(file);
    case Container::Adts:
        return ReadAdtsSound(file);
    // FLAC and Ogg are not read here and give nothing.
    case Container::Flac:
    case Container::Ogg:
        break;
    }
    return std::nullopt;
}

QString DescribeSound(const QString& caption, const RecordingSound& sound) {
    QStringList parts{caption, FormatRate(sound.samplesPerSecond)};
    // How samples are stored and the channels share one part: "16-bit" and 2 channels give "16-bit
    // stereo". With channels 0 only the storage shows, and with neither the part is left out.
    QString layout = sound.samples;
    if (sound.channels > 0)
        layout +=
            (layout.isEmpty() ? QString() : QStringLiteral(" ")) + FormatChannels(sound.channels);
    if (!layout.isEmpty())
        parts << layout;
    return parts.join(QStringLiteral(", "));
}
