/*
 * Decides from a response's first bytes and its Content-Type whether a station sends HLS, audio in
 * a known codec, or something else. It returns an empty StreamSniff{} while more bytes could still
 * decide. SniffStream looks for HLS and text first, then ByBytes scans past any ID3 tag for an Ogg
 * page that names its codec or two ADTS or MPEG frames in a row. The media type is used only when
 * the bytes settle nothing. FileEndingOf and IsOgg map a codec to a file ending and to its
 * container.
 */
#include "streamsniffer.h"

#include "framelength.h"

#include "core/streams/playlist.h"

#include <cstring>
#include <optional>

namespace {

using Verdict = StreamSniff::Verdict;

constexpr qint64 kId3HeaderSize = 10;
// Sync codes are looked for this far in: servers may send a torn frame first.
constexpr qint64 kSyncSearch = 4096;

// The bytes an ID3v2 tag at the start takes, or -1 when it is not whole yet.
qint64 Id3Length(const QByteArray& start) {
    // Without a tag, the scan starts at byte 0.
    if (!start.startsWith("ID3"))
        return 0;
    if (start.size() < kId3HeaderSize)
        return -1;
    qint64 size = 0;
    // The size is syncsafe, 7 bits per byte. For bytes 00 00 02 01, size is (2<<7)|1 = 257, so the
    // tag takes 10 + 257 = 267 bytes.
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (start[i] & 0x7F);
    // Bit 0x10 of byte 5 announces a 10-byte footer after the tag.
    const bool footer = start[5] & 0x10;
    return kId3HeaderSize + size + (footer ? kId3HeaderSize : 0);
}

// Whether two frames in a row start at data[0]; nothing when more bytes are needed.
std::optional<bool> TwoFrames(const uchar* data, qint64 room,
                              qint64 (*length)(const uchar*, qint64)) {
    const qint64 first = length(data, room);
    if (first <= 0)
        return first < 0 ? std::optional(false) : std::nullopt;
    const qint64 second = length(data + first, room - first);
    if (second == 0)
        return std::nullopt;
    if (second < 0)
        return false;
    // MPEG frames of one stream share version, layer and rate.
    if (length == MpegFrameLength) {
        const MpegHeader a = ReadMpegHeader(data, room);
        const MpegHeader b = ReadMpegHeader(data + first, room - first);
        return a.version == b.version && a.layer == b.layer &&
               a.samplesPerSecond == b.samplesPerSecond;
    }
    return true;
}

// The codec an Ogg stream's first page names.
std::optional<StreamCodec> OggCodec(const uchar* page, qint64 length) {
    // The body starts after the 27-byte header and the segment table.
    const qint64 body = 27 + page[26];
    const auto starts = [&](const char* magic, qint64 size) {
        return length - body >= size && std::memcmp(page + body, magic, size_t(size)) == 0;
    };
    if (starts("OpusHead", 8))
        return StreamCodec::Opus;
    if (starts("\x01vorbis", 7))
        return StreamCodec::Vorbis;
    if (starts("\x7f"
               "FLAC",
               5))
        return StreamCodec::OggFlac;
    return std::nullopt;
}

QByteArray MediaType(const QByteArray& contentType) {
    const qsizetype end = contentType.indexOf(';');
    return (end < 0 ? contentType : contentType.left(end)).trimmed().toLower();
}

std::optional<StreamCodec> CodecOfContentType(const QByteArray& type) {
    if (type == "audio/mpeg" || type == "audio/mp3" || type == "audio/mpeg3" ||
        type == "audio/x-mpeg" || type == "audio/mpg")
        return StreamCodec::Mpeg;
    if (type == "audio/aac" || type == "audio/aacp" || type == "audio/x-aac")
        return StreamCodec::Aac;
    if (type == "audio/opus")
        return StreamCodec::Opus;
    if (type == "application/ogg" || type == "audio/ogg" || type == "audio/vorbis" ||
        type == "audio/x-ogg")
        return StreamCodec::Vorbis;
    return std::nullopt;
}

// What the bytes say alone; nothing when they say nothing yet.
std::optional<StreamSniff> ByBytes(const QByteArray& start, bool ended) {
    const qint64 skip = Id3Length(start);
    // Waits while the tag is incomplete or runs past the bytes so far. When the stream has ended,
    // the scan range below is empty and the function gives no verdict.
    if (skip < 0 || (skip > start.size() && !ended))
        return StreamSniff{};
    const auto* data = reinterpret_cast<const uchar*>(start.constData());
    const qint64 size = start.size();
    bool waiting = false; // a candidate frame needs more bytes
    // Only kSyncSearch bytes after the tag are scanned.
    for (qint64 at = std::min(skip, size); at < std::min(size, skip + kSyncSearch); ++at) {
        const uchar* here = data + at;
        const qint64 room = size - at;
        if (here[0] == 'O') {
            const qint64 page = OggPageLength(here, room);
            // page > 0 and within room: the page is whole and can be read.
            if (page > 0 && page <= room) {
                if (const auto codec = OggCodec(here, page))
                    return StreamSniff{Verdict::Audio, *codec};
            } else if (page >= 0) {
                waiting = true;
            }
            // A byte 'O' cannot start an ADTS or MPEG frame, so the frame checks are skipped.
            continue;
        }
        if (here[0] != 0xFF)
            continue;
        // Both formats start with 0xFF; ADTS is tried first.
        if (const auto two = TwoFrames(here, room, AdtsFrameLength); two && *two)
            return StreamSniff{Verdict::Audio, StreamCodec::Aac};
        else if (!two)
            waiting = true;
        if (const auto two = TwoFrames(here, room, MpegFrameLength); two && *two)
            return StreamSniff{Verdict::Audio, StreamCodec::Mpeg};
        else if (!two)
            waiting = true;
    }
    // It waits only while some candidate is incomplete, the stream goes on and kSniffLimit has not
    // been reached.
    if (waiting && !ended && size < kSniffLimit)
        return StreamSniff{};
    return std::nullopt;
}

bool LooksLikeText(const QByteArray& start) {
    // Only the first 512 bytes are looked at, trimmed and lower-cased.
    const QByteArray head = start.left(512).trimmed().toLower();
    return head.startsWith('<') || head.startsWith("#extm3u") || head.startsWith("[playlist]") ||
           head.startsWith("http://") || head.startsWith("https://") || head.startsWith("<?xml");
}

} // namespace

StreamSniff SniffStream(const QByteArray& start, const QByteArray& contentType, bool ended) {
    const QByteArray type = MediaType(contentType);
    if (IsHlsPlaylist(start))
        return StreamSniff{Verdict::Hls};
    // An M3U list shows its HLS tags only further on: the resolver would not
    // take it for a list to read once it was found to be HLS.
    if (start.trimmed().startsWith("#EXTM3U") && !ended && start.size() < kSniffLimit)
        return StreamSniff{};
    if (LooksLikeText(start) || type.startsWith("text/") ||
        PlaylistFormatOfContentType(contentType) != PlaylistFormat::None)
        return StreamSniff{Verdict::NotAudio};
    if (const auto sniffed = ByBytes(start, ended))
        return *sniffed;
    // Below 64 bytes, with more to come, it waits rather than trust the content type.
    if (start.size() < kSniffLimit && !ended && start.size() < 64)
        return StreamSniff{};
    // This is reached only when the bytes showed no frame.
    if (const auto codec = CodecOfContentType(type))
        return StreamSniff{Verdict::Audio, *codec};
    return StreamSniff{Verdict::NotAudio};
}

QString FileEndingOf(StreamCodec codec) {
    switch (codec) {
    case StreamCodec::Mpeg:
        return QStringLiteral("mp3");
    case StreamCodec::Aac:
        return QStringLiteral("aac");
    case StreamCodec::Opus:
        return QStringLiteral("opus");
    case StreamCodec::Vorbis:
    case StreamCodec::OggFlac:
        break;
    }
    // Vorbis and FLAC in Ogg both get "ogg".
    return QStringLiteral("ogg");
}

bool IsOgg(StreamCodec codec) {
    return codec == StreamCodec::Vorbis || codec == StreamCodec::Opus ||
           codec == StreamCodec::OggFlac;
}
