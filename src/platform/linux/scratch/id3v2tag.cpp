// Written by the recorder itself rather than through libsndfile, which has
// LAME write an ID3v1 tag only, and only when the stream ends: 30 bytes a
// field, the date's year only, no program name, and no tags at all in a
// file that a crash cut short.
#include "id3v2tag.h"

#include <QtEndian>

namespace {

constexpr char kUtf8 = 3;

// ID3v2.4 sizes keep the top bit of each byte clear.
QByteArray SyncSafe(quint32 size) {
    QByteArray bytes(4, '\0');
    for (int i = 3; i >= 0; --i, size >>= 7)
        bytes[i] = char(size & 0x7F);
    return bytes;
}

QByteArray Frame(const char* id, const QByteArray& body) {
    return QByteArray(id) + SyncSafe(quint32(body.size())) + QByteArray(2, '\0') + body;
}

void AddText(QByteArray* frames, const char* id, const QString& text) {
    if (!text.isEmpty())
        frames->append(Frame(id, kUtf8 + text.toUtf8()));
}

} // namespace

QByteArray Id3v2Tag(const RecordingTags& tags, qsizetype size) {
    constexpr qsizetype kHeaderSize = 10;
    QByteArray frames;
    AddText(&frames, "TIT2", tags.title);
    AddText(&frames, "TPE1", tags.artist);
    AddText(&frames, "TDRC", tags.date);
    AddText(&frames, "TSSE", kEncoderTag);
    AddText(&frames, "TALB", tags.station);
    // A comment has a language ("XXX": not known) and an empty description.
    if (!tags.streamTitle.isEmpty())
        frames.append(Frame("COMM", kUtf8 + QByteArray("XXX") + '\0' + tags.streamTitle.toUtf8()));
    // Padding: zeros after the frames, counted in the tag's size.
    if (kHeaderSize + frames.size() < size)
        frames.append(QByteArray(size - kHeaderSize - frames.size(), '\0'));
    return QByteArray("ID3\x04\x00\x00", 6) + SyncSafe(quint32(frames.size())) + frames;
}
