#include "sndfileencoders.h"

#include <sndfile.h>

#include <algorithm>

namespace {

// libsndfile 1.2 takes one "compression level" from 0.0 to 1.0 and turns it
// into each encoder's setting, rounding down where the setting is a whole
// number; half a unit more makes that the asked one:
//  - FLAC: the compression level 0..8 is level * 8;
//  - Vorbis: the quality 0..10 is (1 - level) * 10;
//  - Opus: the bitrate per channel is (1 - level) * 250 + 6 kbit/s;
//  - MP3 at a constant bitrate: top - level * (top - lowest) kbit/s, where
//    MPEG-1 (32 kHz and up) runs 32..320, MPEG-2 (16..24 kHz) 8..160 and
//    MPEG-2.5 (below 16 kHz) 8..64. A bitrate beyond the top is the top.
double FlacLevel(int compression, const AudioFormat&) {
    return compression / 8.0;
}

double VorbisLevel(int quality, const AudioFormat&) {
    return 1 - quality / 10.0;
}

double OpusLevel(int kbps, const AudioFormat& pcm) {
    const double perChannel = kbps * 1000.0 / pcm.channels;
    return 1 - (perChannel - 6000 + 0.5) / 250000;
}

double Mp3Level(int kbps, const AudioFormat& pcm) {
    const int rate = pcm.samplesPerSecond;
    const int top = rate >= 32000 ? 320 : rate >= 16000 ? 160 : 64;
    const int lowest = rate >= 32000 ? 32 : 8;
    return (top - std::clamp(kbps, lowest, top) - 0.5) / (top - lowest);
}

const QList<SndfileEncoder>& Encoders() {
    static const QList<SndfileEncoder> kEncoders{
        {FileFormat::Flac,
         SF_FORMAT_FLAC,
         SF_FORMAT_PCM_16,
         SF_FORMAT_PCM_S8,
         {},
         FlacLevel,
         false,
         false,
         false},
        {FileFormat::Opus,
         SF_FORMAT_OGG,
         SF_FORMAT_OPUS,
         SF_FORMAT_OPUS,
         {8000, 12000, 16000, 24000, 48000},
         OpusLevel,
         false,
         false,
         true},
        {FileFormat::Vorbis,
         SF_FORMAT_OGG,
         SF_FORMAT_VORBIS,
         SF_FORMAT_VORBIS,
         {},
         VorbisLevel,
         false,
         false,
         false},
        {FileFormat::Mp3,
         SF_FORMAT_MPEG,
         SF_FORMAT_MPEG_LAYER_III,
         SF_FORMAT_MPEG_LAYER_III,
         {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000},
         Mp3Level,
         true,
         true,
         false},
    };
    return kEncoders;
}

} // namespace

const SndfileEncoder* EncoderOf(FileFormat format) {
    for (const SndfileEncoder& encoder : Encoders()) {
        if (encoder.format == format)
            return &encoder;
    }
    return nullptr;
}

int FormatWord(const SndfileEncoder& encoder, const AudioFormat& pcm) {
    return encoder.major | (pcm.bitsPerSample == 8 ? encoder.subformat8 : encoder.subformat);
}

bool RateAllowed(const SndfileEncoder& encoder, int rate) {
    return encoder.rates.isEmpty() || encoder.rates.contains(rate);
}

double CompressionLevel(const SndfileEncoder& encoder, int level, const AudioFormat& pcm) {
    return std::clamp(encoder.compression(level, pcm), 0.0, 1.0);
}
