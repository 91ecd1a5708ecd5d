#include "wavheader.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <limits>

namespace {

constexpr qint64 kChunkHeader = 8;
constexpr quint32 kUnknownSize = 0xFFFFFFFF;
// More chunks than any real file has: a foreign file of tiny chunks is given
// up on rather than walked to its end.
constexpr int kMostChunks = 4096;
// WAVEFORMATEXTENSIBLE: the sub-format GUID, whose first two bytes are the
// format tag, sits 24 bytes into the format chunk.
constexpr int kExtensibleSize = 40;
constexpr int kSubFormatOffset = 24;

quint16 U16(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}
quint32 U32(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
quint64 U64(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint64>(bytes.constData() + at);
}

QByteArray ReadAt(QIODevice& file, qint64 at, qint64 bytes) {
    if (!file.seek(at))
        return {};
    return file.read(bytes);
}

// The format chunk's body; nothing when it is too short or says nonsense.
std::optional<WavHeader> ParseFormat(const QByteArray& body) {
    if (body.size() < 16)
        return std::nullopt;
    WavHeader header;
    header.formatTag = U16(body, 0);
    header.channels = U16(body, 2);
    header.samplesPerSecond = int(qMin<quint32>(U32(body, 4), std::numeric_limits<int>::max()));
    header.bytesPerSecond = U32(body, 8);
    header.blockAlign = U16(body, 12);
    header.bitsPerSample = U16(body, 14);
    if (header.formatTag == WavHeader::kExtensible && body.size() >= kExtensibleSize)
        header.formatTag = U16(body, kSubFormatOffset);
    if (header.channels == 0 || header.samplesPerSecond == 0)
        return std::nullopt;
    return header;
}

} // namespace

std::optional<qint64> WavHeader::Milliseconds() const {
    if (!dataBytes)
        return std::nullopt;
    const bool framed =
        formatTag == kPcm || formatTag == kFloat || formatTag == kALaw || formatTag == kMuLaw;
    if (framed && blockAlign > 0)
        return *dataBytes / blockAlign * 1000 / samplesPerSecond;
    // Compressed sound: its average rate is all the header tells.
    if (bytesPerSecond > 0)
        return *dataBytes * 1000 / bytesPerSecond;
    return std::nullopt;
}

std::optional<WavHeader> ReadWavHeader(QIODevice& file) {
    const qint64 fileSize = file.size();
    const QByteArray riff = ReadAt(file, 0, 12);
    if (riff.size() < 12 || riff.mid(8, 4) != "WAVE")
        return std::nullopt;
    const bool wide = riff.startsWith("RF64") || riff.startsWith("BW64");
    if (!wide && !riff.startsWith("RIFF"))
        return std::nullopt;

    std::optional<WavHeader> header;
    std::optional<qint64> dataBytes;
    quint64 wideDataSize = 0; // from the ds64 chunk of an RF64 file
    qint64 at = 12;
    for (int chunk = 0; chunk < kMostChunks && at + kChunkHeader <= fileSize; ++chunk) {
        const QByteArray head = ReadAt(file, at, kChunkHeader);
        if (head.size() < kChunkHeader)
            break;
        const QByteArray id = head.left(4);
        const quint32 size = U32(head, 4);
        const qint64 body = at + kChunkHeader;
        const qint64 held = fileSize - body;
        if (id == "data") {
            std::optional<qint64> claimed;
            if (wide && size == kUnknownSize && wideDataSize != 0 &&
                wideDataSize <= quint64(std::numeric_limits<qint64>::max()))
                claimed = qint64(wideDataSize);
            else if (size != 0 && size != kUnknownSize)
                claimed = size;
            dataBytes = claimed ? qMin(*claimed, held) : held;
            // The format chunk belongs before the sound; a file that has it
            // after is read on while the sound's size is known.
            if (header || !claimed || *claimed >= held)
                break;
            at = body + *claimed + (*claimed & 1);
            continue;
        }
        // Odd-sized chunks are followed by a pad byte.
        const qint64 next = body + size + (size & 1);
        if (id == "fmt ") {
            header = ParseFormat(ReadAt(file, body, qMin<qint64>(size, kExtensibleSize)));
            if (!header)
                return std::nullopt;
        } else if (id == "ds64" && wide) {
            const QByteArray sizes = ReadAt(file, body, 16);
            if (sizes.size() == 16)
                wideDataSize = U64(sizes, 8);
        }
        at = next;
    }
    if (header)
        header->dataBytes = dataBytes;
    return header;
}
