#pragma once

#include <QString>

#include <optional>

// The title that an Ogg page holding a comment header gives its chain, from
// its ARTIST and TITLE comments, as "Artist - Title" (or the one that is
// there, or empty when neither is). Nothing when the page holds no comment
// header (Vorbis, Opus, or FLAC's in Ogg). A header longer than its page is
// read as far as the page goes.
std::optional<QString> OggCommentTitle(const char* page, qint64 size);
