#pragma once

#include <QString>

// A station's title as "Artist - Title", apart: split at the first " - ";
// a title without it has no artist.
struct StreamTitle {
    QString artist;
    QString title;
};
StreamTitle SplitStreamTitle(const QString& text);

// The most bytes of UTF-8 that a part's name takes, with its marking.
inline constexpr qsizetype kPartNameLimit = 200;

// The name a part of a station recording is saved under, without its
// ending: "Artist - Title", made safe for a file name (no "/", no control
// characters, no leading ".", blanks collapsed), marked "(incomplete)" when
// the part misses its beginning or end, and cut to kPartNameLimit bytes on a
// character boundary. Empty when nothing of the title is left: the part is
// then named after its times.
QString PartFileName(const QString& streamTitle, bool incomplete);
