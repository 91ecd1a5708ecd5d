/*
 * Reads the title that an Ogg page holding a comment header gives. OggCommentTitle checks the page
 * header and refuses continued pages and pages with a nonzero granule. It then tells a Vorbis,
 * Opus or FLAC comment header apart by its first bytes and hands the rest of the body to
 * TitleOfComments. That function walks the comment list with Reader, which keeps a read position
 * and checks lengths against what is left.
 */
#include "oggcomments.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr qint64 kPageHeaderSize = 27;

class Reader {
  public:
    Reader(const uchar* data, qint64 size) : data_(data), size_(size) {}
    bool Skip(qint64 bytes) {
        // The check is written as `bytes > size_ - at_` so that a huge length cannot overflow the
        // sum.
        if (bytes < 0 || bytes > size_ - at_)
            return false;
        at_ += bytes;
        return true;
    }
    bool Length(quint32* value) {
        if (size_ - at_ < 4)
            return false;
        *value = qFromLittleEndian<quint32>(data_ + at_);
        at_ += 4;
        return true;
    }
    // Take does no bounds check of its own; its one caller compares the length with left() first.
    QByteArray Take(qint64 bytes) {
        const QByteArray out(reinterpret_cast<const char*>(data_ + at_), bytes);
        at_ += bytes;
        return out;
    }
    qint64 left() const { return size_ - at_; }

  private:
    const uchar* data_;
    qint64 size_;
    qint64 at_ = 0;
};

// The artist and title of a Vorbis comment block (vendor, count, comments).
QString TitleOfComments(Reader reader) {
    quint32 length = 0;
    // The block is laid out as: vendor length, vendor string, comment count, all as 32-bit
    // little-endian values.
    if (!reader.Length(&length) || !reader.Skip(length) || !reader.Length(&length))
        return {};
    QString artist;
    QString title;
    // The count comes from the data. The loop stops at the first comment that runs past the page,
    // keeping what it has read so far.
    for (quint32 count = length; count > 0; --count) {
        if (!reader.Length(&length) || length > reader.left())
            break;
        const QByteArray comment = reader.Take(length);
        const qsizetype equals = comment.indexOf('=');
        if (equals < 0)
            continue;
        // Keys are compared upper-case and values read as UTF-8; the first ARTIST and the first
        // TITLE win.
        const QByteArray key = comment.left(equals).toUpper();
        const QString value = QString::fromUtf8(comment.mid(equals + 1)).trimmed();
        if (key == "ARTIST" && artist.isEmpty())
            artist = value;
        else if (key == "TITLE" && title.isEmpty())
            title = value;
    }
    // When one of the two is empty this yields the other; when both are empty it yields an empty
    // string.
    if (artist.isEmpty() || title.isEmpty())
        return artist + title;
    return artist + QStringLiteral(" - ") + title;
}

} // namespace

std::optional<QString> OggCommentTitle(const char* page, qint64 size) {
    const auto* data = reinterpret_cast<const uchar*>(page);
    // The 27-byte header ends with the segment count at byte 26, so the whole segment table must
    // fit in the page.
    if (size < kPageHeaderSize || std::memcmp(data, "OggS", 4) != 0 ||
        size < kPageHeaderSize + data[26])
        return std::nullopt;
    const qint64 body = kPageHeaderSize + data[26];
    // Header pages end no sound (granule 0), and one that goes on with a
    // packet begun before holds no header's start.
    if ((data[5] & 0x01) || qFromLittleEndian<qint64>(data + 6) != 0)
        return std::nullopt;
    Reader reader(data + body, size - body);
    const auto starts = [&](const char* magic, qint64 length) {
        return size - body >= length && std::memcmp(data + body, magic, size_t(length)) == 0;
    };
    if (starts("\x03vorbis", 7)) {
        reader.Skip(7);
        return TitleOfComments(reader);
    }
    if (starts("OpusTags", 8)) {
        reader.Skip(8);
        return TitleOfComments(reader);
    }
    // FLAC: a metadata block of type 4 (VORBIS_COMMENT), after a 4-byte block header.
    if (size - body >= 4 && (data[body] & 0x7F) == 4) {
        reader.Skip(4);
        return TitleOfComments(reader);
    }
    return std::nullopt;
}
