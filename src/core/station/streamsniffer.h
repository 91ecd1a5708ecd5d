#pragma once

#include <QByteArray>
#include <QString>

// What a station sends, told from its first bytes and its Content-Type, so
// that its own bytes can be written to a file of the right kind.
enum class StreamCodec { Mpeg, Aac, Vorbis, Opus, OggFlac };

struct StreamSniff {
    enum class Verdict {
        NeedMore, // too few bytes yet to tell
        Audio,    // `codec` says which
        NotAudio, // text, a web page, a playlist: for the playlist resolver
        Hls,      // an HLS playlist, whose segments hold the stream
    };
    Verdict verdict = Verdict::NeedMore;
    StreamCodec codec = StreamCodec::Mpeg;
};

// The bytes read so far tell apart a stream from everything else once this
// many have come; fewer only while the stream has not ended.
inline constexpr qsizetype kSniffLimit = 16 * 1024;

// Judged on the bytes first: a leading ID3v2 tag is skipped; MPEG audio and
// ADTS need a frame and the next one where the first says; Ogg needs its
// first page to name Opus, Vorbis or FLAC. Then on the Content-Type.
// `ended`: nothing more will come.
StreamSniff SniffStream(const QByteArray& start, const QByteArray& contentType, bool ended = false);

// The file ending of a recording of the stream: mp3, aac, ogg or opus.
QString FileEndingOf(StreamCodec codec);
// Whether the stream is Ogg pages.
bool IsOgg(StreamCodec codec);
