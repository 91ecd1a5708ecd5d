/*
 * Reads the fixed header fields of MPEG audio, ADTS, ID3v2 and Ogg framing straight from memory,
 * keeping no state. ReadFields decodes an MPEG header once for both ReadMpegHeader and
 * MpegFrameLength, and ReadAdtsHeader uses AdtsFrameLength as its validity test. A frame length
 * answers 0 while more bytes are needed, so a caller can wait for them, and -1 where the bytes
 * cannot start a frame.
 */
#include "framelength.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// kbit/s by bitrate index: MPEG-1 layers I, II, III, then MPEG-2/2.5 layer I
// and layers II/III together.
constexpr int kKbps[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
constexpr int kMpeg1Rates[3] = {44100, 48000, 32000};
constexpr int kAdtsRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                22050, 16000, 12000, 11025, 8000,  7350};
constexpr qint64 kAdtsHeaderSize = 7;
constexpr int kAdtsSamplesPerBlock = 1024;
constexpr qint64 kId3HeaderSize = 10;
constexpr qint64 kOggHeaderSize = 27;

struct MpegFields {
    MpegHeader header;
    int kbps = 0;
    int padding = 0;
};

bool ReadFields(const uchar* data, qint64 room, MpegFields* fields) {
    // Needs the eleven sync bits: all of the first byte and the top three of the second.
    if (room < 4 || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0)
        return false;
    const int versionBits = (data[1] >> 3) & 3;
    const int layerBits = (data[1] >> 1) & 3;
    const int kbpsIndex = data[2] >> 4;
    const int rateIndex = (data[2] >> 2) & 3;
    // Refuses the reserved version and layer codes, the free-format and invalid bitrate indexes,
    // and the reserved rate code.
    if (versionBits == 1 || layerBits == 0 || kbpsIndex == 0 || kbpsIndex == 15 || rateIndex == 3)
        return false;
    MpegHeader& header = fields->header;
    // Example: rate index 0 in an MPEG-2.5 frame gives 44100 / 4 = 11025.
    header.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    header.layer = 4 - layerBits;
    header.samplesPerSecond = kMpeg1Rates[rateIndex] / (header.version == 1   ? 1
                                                        : header.version == 2 ? 2
                                                                              : 4);
    const int table = header.version == 1 ? header.layer - 1 : (header.layer == 1 ? 3 : 4);
    fields->kbps = kKbps[table][kbpsIndex];
    header.kbps = fields->kbps;
    header.channels = (data[3] >> 6) == 3 ? 1 : 2;
    header.protectedByCrc = !(data[1] & 1);
    fields->padding = (data[2] >> 1) & 1;
    header.samplesPerFrame = header.layer == 1                          ? 384
                             : header.layer == 3 && header.version != 1 ? 576
                                                                        : 1152;
    return true;
}

} // namespace

bool MpegHeader::sameStream(const MpegHeader& other) const {
    return version == other.version && layer == other.layer &&
           samplesPerSecond == other.samplesPerSecond && channels == other.channels;
}

double MpegHeader::averageLength() const {
    return samplesPerFrame / 8.0 * kbps * 1000.0 / samplesPerSecond;
}

MpegHeader ReadMpegHeader(const uchar* data, qint64 room) {
    MpegFields fields;
    return ReadFields(data, room, &fields) ? fields.header : MpegHeader{};
}

int MpegInfoTagOffset(const MpegHeader& header) {
    const bool mono = header.channels == 1;
    // Example: an MPEG-1 stereo frame without CRC gives 4 + 32 = 36.
    const int side = header.version == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return 4 + (header.protectedByCrc ? 2 : 0) + side;
}

qint64 MpegFrameLength(const uchar* data, qint64 room) {
    // With fewer than 4 bytes, only a first byte other than 0xFF rules a frame out.
    if (room < 4)
        return room > 0 && data[0] != 0xFF ? -1 : 0;
    MpegFields fields;
    if (!ReadFields(data, room, &fields))
        return -1;
    const MpegHeader& header = fields.header;
    // Layer I counts in four-byte slots.
    if (header.layer == 1)
        return (12 * fields.kbps * 1000 / header.samplesPerSecond + fields.padding) * 4;
    // Example: MPEG-1 layer III at 128 kbit/s and 44100: 1152 / 8 * 128000 / 44100 = 417 bytes,
    // 418 with padding.
    return qint64(header.samplesPerFrame) / 8 * fields.kbps * 1000 / header.samplesPerSecond +
           fields.padding;
}

qint64 AdtsFrameLength(const uchar* data, qint64 room) {
    if (room < kAdtsHeaderSize) {
        if (room >= 1 && data[0] != 0xFF)
            return -1;
        return room >= 2 && (data[1] & 0xF6) != 0xF0 ? -1 : 0;
    }
    // Sync word, layer 0; a valid rate and a length past its own header.
    if (data[0] != 0xFF || (data[1] & 0xF6) != 0xF0)
        return -1;
    if (((data[2] >> 2) & 0xF) >= int(std::size(kAdtsRates)))
        return -1;
    // The 13-bit length spans bytes 3 to 5 and counts the header.
    const qint64 length = (qint64(data[3] & 3) << 11) | (qint64(data[4]) << 3) | (data[5] >> 5);
    const qint64 header = (data[1] & 1) ? kAdtsHeaderSize : kAdtsHeaderSize + 2;
    return length > header ? length : -1;
}

AdtsHeader ReadAdtsHeader(const uchar* data, qint64 room) {
    if (room < kAdtsHeaderSize || AdtsFrameLength(data, room) <= 0)
        return {};
    AdtsHeader header;
    header.samplesPerSecond = kAdtsRates[(data[2] >> 2) & 0xF];
    // The low two bits of byte 6 count the raw data blocks less one: 0 gives 1024 samples.
    header.samplesPerFrame = kAdtsSamplesPerBlock * ((data[6] & 3) + 1);
    header.channels = ((data[2] & 1) << 2) | (data[3] >> 6);
    return header;
}

qint64 Id3v2TagLength(const uchar* data, qint64 room) {
    const qint64 known = std::min<qint64>(room, 3);
    // Only the bytes present are compared, so "I" or "ID" at the end of the data waits for more
    // (-1) rather than ruling a tag out.
    if (known == 0 || std::memcmp(data, "ID3", size_t(known)) != 0)
        return 0;
    if (room < kId3HeaderSize)
        return -1;
    qint64 size = 0;
    // The size is synchsafe, seven bits per byte: bytes 0 0 2 1 give 2 * 128 + 1 = 257, so the tag
    // takes 267 bytes.
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (data[i] & 0x7F);
    const bool footer = data[5] & 0x10;
    return kId3HeaderSize + size + (footer ? kId3HeaderSize : 0);
}

qint64 OggPageLength(const uchar* data, qint64 room) {
    const qint64 known = std::min<qint64>(room, 5);
    // Up to five bytes are compared, so a partial "OggS" at the end of the data answers 0.
    if (std::memcmp(data, "OggS\0", size_t(known)) != 0)
        return -1;
    if (room < kOggHeaderSize)
        return 0;
    const int segments = data[26];
    if (room < kOggHeaderSize + segments)
        return 0;
    qint64 length = kOggHeaderSize + segments;
    // Example: two segments of 255 and 10 bytes give 27 + 2 + 265 = 294.
    for (int i = 0; i < segments; ++i)
        length += data[kOggHeaderSize + i];
    return length;
}

bool OggPageBeginsStream(const uchar* page) {
    return page[5] & 0x02;
}
