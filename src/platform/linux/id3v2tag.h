#pragma once

#include "core/recording/recordingtags.h"

#include <QByteArray>

// An ID3v2.4 tag in UTF-8 for the head of an MP3 file: the title (TIT2), the
// date (TDRC), the program (TSSE), the station as the album (TALB) and the
// station's title as a comment (COMM); fields left empty are left out.
QByteArray Id3v2Tag(const RecordingTags& tags);
