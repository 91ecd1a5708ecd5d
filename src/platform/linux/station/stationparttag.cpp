#include "stationparttag.h"

#include "platform/linux/id3v2tag.h"

namespace {

constexpr qsizetype kHeaderSize = 10;

QByteArray SyncSafe(quint32 size) {
    QByteArray bytes(4, '\0');
    for (int i = 3; i >= 0; --i, size >>= 7)
        bytes[i] = char(size & 0x7F);
    return bytes;
}

} // namespace

QByteArray StationPartTag(const StreamTitle& title, const QString& station, const QDate& date,
                          qsizetype size) {
    RecordingTags tags;
    tags.title = title.title;
    tags.station = station;
    tags.date = date.toString(Qt::ISODate);
    QByteArray tag = Id3v2Tag(tags);
    // The artist, which the recorder's own tags never name.
    if (!title.artist.isEmpty()) {
        const QByteArray body = '\x03' + title.artist.toUtf8();
        tag.append("TPE1" + SyncSafe(quint32(body.size())) + QByteArray(2, '\0') + body);
    }
    // Padding: zeros after the frames, counted in the tag's size.
    if (tag.size() < size)
        tag.append(QByteArray(size - tag.size(), '\0'));
    tag.replace(6, 4, SyncSafe(quint32(tag.size() - kHeaderSize)));
    return tag;
}
