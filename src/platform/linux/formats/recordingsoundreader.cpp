/*
 * Reads a recording's sound properties. FLAC and Ogg go through libsndfile, which opens the file
 * only to fill its info and closes it at once; WAV, MPEG and ADTS go to ReadSoundFromHeaders. A
 * result holds rate, channels, a sample width for FLAC only, and milliseconds when the frame count
 * is known.
 */
#include "platform/recordingsoundreader.h"

#include <QFile>

#include <sndfile.h>

namespace {

// How a sample is stored, for the formats that keep samples.
QString SamplesOf(int format) {
    // Ogg, and any FLAC subtype not listed below, give an empty string.
    if ((format & SF_FORMAT_TYPEMASK) != SF_FORMAT_FLAC)
        return {};
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
        return QStringLiteral("8-bit");
    case SF_FORMAT_PCM_16:
        return QStringLiteral("16-bit");
    case SF_FORMAT_PCM_24:
        return QStringLiteral("24-bit");
    default:
        return {};
    }
}

std::optional<RecordingSound> ReadWithLibsndfile(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    sf_close(file);
    // The length is divided by the rate, so a file with no positive rate gives no result.
    if (info.samplerate <= 0)
        return std::nullopt;
    RecordingSound sound{std::nullopt, info.samplerate, info.channels, SamplesOf(info.format)};
    // A FLAC file whose encoder was stopped before it could count says 0.
    if (info.frames > 0 && info.frames != SF_COUNT_MAX)
        sound.milliseconds = info.frames * 1000 / info.samplerate;
    return sound;
}

} // namespace

std::optional<RecordingSound> ReadRecordingSound(const QString& path, Container container) {
    switch (container) {
    case Container::Flac:
    case Container::Ogg:
        return ReadWithLibsndfile(path);
    case Container::Wav:
    case Container::Mpeg:
    case Container::Adts:
        break;
    }
    return ReadSoundFromHeaders(path, container);
}
