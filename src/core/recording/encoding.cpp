#include "encoding.h"

#include <QList>

#include <algorithm>
#include <cstdlib>

namespace {

struct FormatFacts {
    FileFormat format;
    const char* name;
    const char* caption;
    const char* extension;
};

constexpr FormatFacts kFormats[] = {
    {FileFormat::Wav, "wav", "WAV", "wav"},     {FileFormat::Flac, "flac", "FLAC", "flac"},
    {FileFormat::Opus, "opus", "Opus", "opus"}, {FileFormat::Vorbis, "vorbis", "Ogg Vorbis", "ogg"},
    {FileFormat::Mp3, "mp3", "MP3", "mp3"},
};

const FormatFacts& Facts(FileFormat format) {
    return kFormats[int(format)];
}

QString Kbits(int level) {
    return QStringLiteral("%1 kbit/s").arg(level);
}
QString QualityText(int level) {
    return QStringLiteral("quality %1").arg(level);
}
QString CompressionText(int level) {
    return QStringLiteral("compression %1").arg(level);
}

} // namespace

QString FileFormatName(FileFormat format) {
    return QLatin1String(Facts(format).name);
}

std::optional<FileFormat> FileFormatFromName(const QString& name) {
    for (const FormatFacts& facts : kFormats) {
        if (name == QLatin1String(facts.name))
            return facts.format;
    }
    return std::nullopt;
}

QString FileFormatCaption(FileFormat format) {
    return QLatin1String(Facts(format).caption);
}

QString FileExtension(FileFormat format) {
    return QLatin1String(Facts(format).extension);
}

std::optional<FileFormat> FileFormatOfExtension(const QString& extension) {
    for (const FormatFacts& facts : kFormats) {
        if (extension.compare(QLatin1String(facts.extension), Qt::CaseInsensitive) == 0)
            return facts.format;
    }
    return std::nullopt;
}

// Opus: speech stays clear from 32 kbit/s, music is transparent at about
// 128. MP3: 128 is the common floor for music, 320 the format's top. Vorbis
// quality 5 is about 160 kbit/s for CD stereo. FLAC's compression only
// trades encoding time for size; 5 is the flac tool's own default.
EncodingLevels LevelsOf(FileFormat format) {
    switch (format) {
    case FileFormat::Wav:
        break;
    case FileFormat::Flac:
        return {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 5, CompressionText};
    case FileFormat::Opus:
        return {{32, 48, 64, 96, 128, 160, 192, 256}, 96, Kbits};
    case FileFormat::Vorbis:
        return {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5, QualityText};
    case FileFormat::Mp3:
        return {{96, 128, 160, 192, 256, 320}, 192, Kbits};
    }
    return {};
}

Encoding StandardEncoding(FileFormat format) {
    return {format, LevelsOf(format).standard};
}

Encoding Checked(const Encoding& encoding) {
    const EncodingLevels offered = LevelsOf(encoding.format);
    if (offered.levels.isEmpty())
        return {encoding.format, 0};
    const auto nearest =
        std::min_element(offered.levels.begin(), offered.levels.end(), [&](int a, int b) {
            return std::abs(a - encoding.level) < std::abs(b - encoding.level);
        });
    return {encoding.format, *nearest};
}

QString EncodingDescription(const Encoding& encoding) {
    const EncodingLevels offered = LevelsOf(encoding.format);
    const QString caption = FileFormatCaption(encoding.format);
    if (offered.levels.isEmpty() || encoding.format == FileFormat::Flac)
        return caption;
    return QStringLiteral("%1 %2").arg(caption, offered.text(encoding.level));
}

int RecordingRate(FileFormat format, int rate) {
    if (format != FileFormat::Opus)
        return rate;
    for (int opusRate : {8000, 12000, 16000, 24000})
        if (rate <= opusRate)
            return opusRate;
    return 48000;
}
