#pragma once

#include "core/station/partname.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// The ID3v2.4 tag at the head of an MP3 or AAC part of a station recording:
// the artist (TPE1), the title (TIT2), the station (TALB), the date (TDRC)
// and the program (TSSE). Padded to `size` bytes when it fits, so that a
// name learnt later can be written over it in place; longer otherwise.
QByteArray StationPartTag(const StreamTitle& title, const QString& station, const QDate& date,
                          qsizetype size);
