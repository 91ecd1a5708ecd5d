/*
 * Builds and reads back the fixed 80-byte header of unsaved WAV recordings. MakeScratchHeader
 * writes its fields in order through HeaderWriter, a cursor over a zeroed array. The RIFF and RF64
 * forms differ only in the 36 bytes after WAVE (JUNK padding or ds64), so fmt always starts at 48
 * and the sound at 80. ReadScratchHeader accepts only that layout, with plain PCM.
 */
#include "scratchwavheader.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr int kDs64Size = 28;
constexpr quint32 kSizeInDs64 = 0xFFFFFFFF;
constexpr quint16 kFormatPcm = 1;
// Far above any rate a recorder uses, low enough that no byte count overflows.
constexpr quint32 kHighestRate = 1000000;

class HeaderWriter {
  public:
    void Tag(const char (&tag)[5]) {
        std::memcpy(bytes_.data() + pos_, tag, 4);
        pos_ += 4;
    }
    void U16(quint16 value) { Put(qToLittleEndian(value)); }
    void U32(quint32 value) { Put(qToLittleEndian(value)); }
    void U64(quint64 value) { Put(qToLittleEndian(value)); }
    // Moves the cursor without writing, so the skipped bytes rely on bytes_ starting zeroed.
    void Zeros(int count) { pos_ += count; }
    const ScratchHeader& bytes() const { return bytes_; }

  private:
    template <typename T> void Put(T value) {
        std::memcpy(bytes_.data() + pos_, &value, sizeof value);
        pos_ += sizeof value;
    }
    ScratchHeader bytes_{};
    int pos_ = 0;
};

} // namespace

ScratchHeader MakeScratchHeader(const AudioFormat& format, quint64 dataBytes, bool padded,
                                qint64 riffLimit) {
    const quint64 pad = padded ? dataBytes % 2 : 0;
    // This is the file size minus the 8-byte RIFF head. For example, 1001 padded bytes give pad 1
    // and riffSize 72 + 1001 + 1 = 1074, a file of 1082 bytes.
    const quint64 riffSize = kScratchHeaderSize - 8 + dataBytes + pad;
    // Compares the whole file size: with kRiffLimit, 4294967215 unpadded bytes give exactly
    // 0xFFFFFFFF and stay RIFF, while one more byte turns the header RF64.
    const bool rf64 = riffSize + 8 > static_cast<quint64>(riffLimit);

    HeaderWriter header;
    if (rf64) {
        header.Tag("RF64");
        header.U32(kSizeInDs64);
        header.Tag("WAVE");
        header.Tag("ds64");
        header.U32(kDs64Size);
        header.U64(riffSize);
        header.U64(dataBytes);
        // The sample count is in frames, e.g. 4000 bytes of 16-bit stereo give 1000.
        header.U64(dataBytes / static_cast<quint64>(format.bytesPerFrame()));
        header.U32(0); // no table of other chunk sizes
    } else {
        header.Tag("RIFF");
        header.U32(static_cast<quint32>(riffSize));
        header.Tag("WAVE");
        header.Tag("JUNK"); // room for the ds64 chunk should the file pass 4 GiB
        header.U32(kDs64Size);
        header.Zeros(kDs64Size);
    }
    header.Tag("fmt ");
    header.U32(16);
    header.U16(kFormatPcm);
    header.U16(static_cast<quint16>(format.channels));
    header.U32(static_cast<quint32>(format.samplesPerSecond));
    header.U32(static_cast<quint32>(format.bytesPerSecond()));
    header.U16(static_cast<quint16>(format.bytesPerFrame()));
    header.U16(static_cast<quint16>(format.bitsPerSample));
    header.Tag("data");
    header.U32(rf64 ? kSizeInDs64 : static_cast<quint32>(dataBytes));
    return header.bytes();
}

std::optional<ScratchSound> ReadScratchHeader(const ScratchHeader& header) {
    const char* h = header.data();
    const auto is = [h](int at, const char* tag) { return std::memcmp(h + at, tag, 4) == 0; };
    const auto u16 = [h](int at) { return qFromLittleEndian<quint16>(h + at); };
    const auto u32 = [h](int at) { return qFromLittleEndian<quint32>(h + at); };
    const bool rf64 = is(0, "RF64");
    if (!(rf64 || is(0, "RIFF")) || !is(8, "WAVE") || !is(12, rf64 ? "ds64" : "JUNK") ||
        u32(16) != kDs64Size || !is(48, "fmt ") || u32(52) != 16 || u16(56) != kFormatPcm ||
        !is(72, "data"))
        return std::nullopt;
    const quint16 channels = u16(58);
    const quint32 rate = u32(60);
    const quint16 bits = u16(70);
    const quint16 frameBytes = u16(68);
    // Channels are limited to 1 or 2, bits to 8 or 16, and rate to kHighestRate. So 48000 Hz
    // stereo 16-bit needs a frame of 4 and a byte rate of 192000, and no product overflows 32
    // bits.
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate == 0 ||
        rate > kHighestRate || frameBytes != channels * bits / 8 || u32(64) != rate * frameBytes)
        return std::nullopt;
    // RF64 states the data size in ds64 at 28, after the 64-bit RIFF size at 20; RIFF states it in
    // the data chunk at 76.
    return ScratchSound{AudioFormat{int(rate), channels, bits},
                        rf64 ? qFromLittleEndian<quint64>(h + 28) : u32(76)};
}
