/*
 * Fits an encoding's level to the levels LevelsOf offers for its format, describes it for display,
 * and picks the rate a recording in a format is made at.
 */
#include "encoding.h"

#include <algorithm>
#include <cstdlib>

Encoding StandardEncoding(FileFormat format) {
    return {format, LevelsOf(format).standard};
}

Encoding Checked(const Encoding& encoding) {
    const EncodingLevels offered = LevelsOf(encoding.format);
    if (offered.levels.isEmpty())
        return {encoding.format, 0};
    // The smallest distance to the asked level wins, and on a tie min_element keeps the level
    // listed first.
    const auto nearest =
        std::min_element(offered.levels.begin(), offered.levels.end(), [&](int a, int b) {
            return std::abs(a - encoding.level) < std::abs(b - encoding.level);
        });
    return {encoding.format, *nearest};
}

QString EncodingDescription(const Encoding& encoding) {
    const EncodingLevels offered = LevelsOf(encoding.format);
    const QString caption = FileFormatCaption(encoding.format);
    // FLAC shows only its caption, whatever its compression level.
    if (offered.levels.isEmpty() || encoding.format == FileFormat::Flac)
        return caption;
    return QStringLiteral("%1 %2").arg(caption, offered.text(encoding.level));
}

int RecordingRate(FileFormat format, int rate) {
    if (format != FileFormat::Opus)
        return rate;
    // Rounds up to the next rate Opus codes: 11025 becomes 12000, and anything above 24000, such
    // as 44100, becomes 48000.
    for (int opusRate : {8000, 12000, 16000, 24000})
        if (rate <= opusRate)
            return opusRate;
    return 48000;
}
