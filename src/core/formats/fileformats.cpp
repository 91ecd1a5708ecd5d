/*
 * Holds one static table of the recorded formats and derives every lookup from it: by format, by
 * name, by extension, and the list of file endings. FactsOf and the getters built on it search the
 * table linearly. KnownEndings builds its list once, the formats' own endings followed by
 * broadcast-only ones, and KnownEndingOf matches against it case-insensitively. The table's order
 * is the order the formats are offered in and the order FileFormatNames lists them.
 */
#include "fileformats.h"

#include <algorithm>

namespace {

QString Kbits(int level) {
    return QStringLiteral("%1 kbit/s").arg(level);
}
QString QualityText(int level) {
    return QStringLiteral("quality %1").arg(level);
}
QString CompressionText(int level) {
    return QStringLiteral("compression %1").arg(level);
}

// Opus: speech stays clear from 32 kbit/s, music is transparent at about
// 128. MP3: 128 is the common floor for music, 320 the format's top. Vorbis
// quality 5 is about 160 kbit/s for CD stereo. FLAC's compression only
// trades encoding time for size; 5 is the flac tool's own default.
const QList<FileFormatFacts>& Formats() {
    // Built on first call, so no lookup depends on the order of static initialisation. Each row
    // gives the format, name, caption, extension, listing caption, container and levels (choices,
    // standard, text). WAV's empty levels mean it has no setting.
    static const QList<FileFormatFacts> kFormats{
        {FileFormat::Wav, "wav", "WAV", "wav", "WAV", Container::Wav, {}},
        {FileFormat::Flac,
         "flac",
         "FLAC",
         "flac",
         "FLAC",
         Container::Flac,
         {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 5, CompressionText}},
        {FileFormat::Opus,
         "opus",
         "Opus",
         "opus",
         "Ogg Opus",
         Container::Ogg,
         {{32, 48, 64, 96, 128, 160, 192, 256}, 96, Kbits}},
        {FileFormat::Vorbis,
         "vorbis",
         "Ogg Vorbis",
         "ogg",
         "Ogg Vorbis",
         Container::Ogg,
         {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5, QualityText}},
        {FileFormat::Mp3,
         "mp3",
         "MP3",
         "mp3",
         "MP3",
         Container::Mpeg,
         {{96, 128, 160, 192, 256, 320}, 192, Kbits}},
    };
    return kFormats;
}

// Endings that only a station recorded as it is broadcast gives its files.
QList<KnownEnding> BroadcastEndings() {
    return {{"aac", "AAC", Container::Adts, std::nullopt}};
}

} // namespace

const QList<FileFormatFacts>& FileFormats() {
    return Formats();
}

const FileFormatFacts& FactsOf(FileFormat format) {
    const QList<FileFormatFacts>& formats = Formats();
    // Every FileFormat value needs a row in the table, since the search result is dereferenced
    // without a check.
    return *std::find_if(formats.begin(), formats.end(),
                         [format](const FileFormatFacts& facts) { return facts.format == format; });
}

const QList<KnownEnding>& KnownEndings() {
    // Built once on first use. The format rows come first, so KnownEndingOf meets each format's
    // own ending before the broadcast ones.
    static const QList<KnownEnding> kEndings = [] {
        QList<KnownEnding> endings;
        for (const FileFormatFacts& facts : Formats())
            endings.append({facts.extension, facts.listedAs, facts.container, facts.format});
        return endings + BroadcastEndings();
    }();
    return kEndings;
}

std::optional<KnownEnding> KnownEndingOf(const QString& ending) {
    for (const KnownEnding& known : KnownEndings()) {
        // Case-insensitive, so "OGG" finds the Vorbis row.
        if (ending.compare(known.ending, Qt::CaseInsensitive) == 0)
            return known;
    }
    return std::nullopt;
}

QString FileFormatName(FileFormat format) {
    return FactsOf(format).name;
}

std::optional<FileFormat> FileFormatFromName(const QString& name) {
    for (const FileFormatFacts& facts : Formats()) {
        // Names must match exactly, case included.
        if (name == facts.name)
            return facts.format;
    }
    return std::nullopt;
}

QString FileFormatNames(const QString& separator, const QString& lastSeparator) {
    const QList<FileFormatFacts>& formats = Formats();
    QString names;
    for (qsizetype i = 0; i < formats.size(); ++i) {
        // With ", " and " or ", index 4 is the last of the five formats and gets " or ", giving
        // "wav, flac, opus, vorbis or mp3".
        if (i > 0)
            names += i + 1 == formats.size() ? lastSeparator : separator;
        names += formats[i].name;
    }
    return names;
}

QString FileFormatCaption(FileFormat format) {
    return FactsOf(format).caption;
}

QString FileExtension(FileFormat format) {
    return FactsOf(format).extension;
}

std::optional<FileFormat> FileFormatOfExtension(const QString& extension) {
    const std::optional<KnownEnding> known = KnownEndingOf(extension);
    // Broadcast-only endings such as aac carry no format, so they give none here, just as unknown
    // endings do.
    return known ? known->format : std::nullopt;
}

Container ContainerOf(FileFormat format) {
    return FactsOf(format).container;
}

EncodingLevels LevelsOf(FileFormat format) {
    return FactsOf(format).levels;
}
