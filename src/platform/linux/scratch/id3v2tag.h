#pragma once

#include "core/recording/recordingtags.h"

#include <QByteArray>

#include <QtGlobal>

// An ID3v2.4 tag in UTF-8 for the head of an MP3 (or ADTS AAC) file: the
// title (TIT2), the artist (TPE1), the date (TDRC), the program (TSSE), the
// station as the album (TALB) and the station's title as a comment (COMM);
// fields left empty are left out. Padded with zeros to `size` bytes when it
// fits, so that a later tag of that size can be written over it in place.
QByteArray Id3v2Tag(const RecordingTags& tags, qsizetype size = 0);
