/*
 * Reads an HLS playlist line by line into an HlsPlaylist. Tags set the target duration, the end
 * flag and the media sequence, and each #EXT-X-STREAM-INF describes the variant whose address is
 * on the next line that is not a tag. Every other address line becomes a segment, numbered from
 * the media sequence. Tags the recorder cannot follow (a key method other than NONE, a map, a byte
 * range) set problem, with the last such tag winning. A non-web address sets problem only when
 * nothing else has.
 */
#include "hlsplaylist.h"

#include <QHash>
#include <QObject>

#include <algorithm>

namespace {

// KEY=VALUE pairs apart from commas; quoted values may hold commas.
QHash<QByteArray, QByteArray> Attributes(QByteArrayView list) {
    QHash<QByteArray, QByteArray> attributes;
    while (!list.isEmpty()) {
        // The key is everything before the next '='; once no '=' is left, the rest of the list is
        // dropped.
        const qsizetype equals = list.indexOf('=');
        if (equals < 0)
            break;
        // Keys are upper-cased so that lookups such as "METHOD" match a tag written in any case.
        const QByteArray key = list.first(equals).trimmed().toByteArray().toUpper();
        list = list.sliced(equals + 1);
        QByteArrayView value;
        if (list.startsWith('"')) {
            const qsizetype close = list.indexOf('"', 1);
            // For `"a,b",X=1`, close is 4, so the value is `a,b` and the list goes on at `X=1`. A
            // quote that is never closed takes the rest of the list as its value.
            value = list.sliced(1, (close < 0 ? list.size() : close) - 1);
            list = close < 0 ? QByteArrayView() : list.sliced(close + 1);
            const qsizetype comma = list.indexOf(',');
            list = comma < 0 ? QByteArrayView() : list.sliced(comma + 1);
        } else {
            const qsizetype comma = list.indexOf(',');
            value = comma < 0 ? list : list.first(comma);
            list = comma < 0 ? QByteArrayView() : list.sliced(comma + 1);
        }
        // QHash::insert replaces an earlier value, so a repeated key keeps its last value.
        attributes.insert(key, value.trimmed().toByteArray());
    }
    return attributes;
}

bool IsWeb(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    return address.isValid() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Codec names of RFC 6381 that carry pictures.
bool IsVideoCodec(const QString& codec) {
    static const QStringList kVideo = {"avc1", "avc3", "hvc1", "hev1", "vp09",
                                       "vp8",  "av01", "mp4v", "dvh1", "dvhe"};
    // Only the part before the first dot counts, so "avc1.64001f" is read as "avc1".
    const QString family = codec.section('.', 0, 0).trimmed().toLower();
    return kVideo.contains(family);
}

} // namespace

HlsPlaylist HlsPlaylist::Parse(QByteArrayView text, const QUrl& base) {
    HlsPlaylist playlist;
    QList<QByteArrayView> lines;
    for (QByteArrayView rest = text; !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\n');
        // trimmed() also removes the '\r' of CRLF line endings.
        lines.append((end < 0 ? rest : rest.first(end)).trimmed());
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
    }
    // The first line must be the tag itself, so a playlist that begins with a blank line is
    // refused.
    if (lines.isEmpty() || !lines.front().startsWith("#EXTM3U")) {
        playlist.problem = QObject::tr("the station's playlist is not an HLS playlist");
        return playlist;
    }
    qint64 sequence = 0;
    std::optional<Variant> variant; // named by #EXT-X-STREAM-INF, its address next
    bool unsafeAddress = false;
    for (const QByteArrayView line : lines) {
        if (line.isEmpty())
            continue;
        if (line.startsWith("#EXT-X-MEDIA-SEQUENCE:")) {
            // 22 is the length of the tag. toLongLong gives 0 for text that is not a number.
            sequence = line.sliced(22).toLongLong();
        } else if (line.startsWith("#EXT-X-TARGETDURATION:")) {
            playlist.targetSeconds = line.sliced(22).toInt();
        } else if (line.startsWith("#EXT-X-ENDLIST")) {
            playlist.ended = true;
        } else if (line.startsWith("#EXT-X-KEY:")) {
            // A key with no METHOD attribute yields an empty value, which is not "NONE", so it
            // counts as encrypted.
            const QByteArray method = Attributes(line.sliced(11)).value("METHOD");
            if (method != "NONE")
                playlist.problem = QObject::tr("the station's stream is encrypted");
        } else if (line.startsWith("#EXT-X-MAP:")) {
            playlist.problem =
                QObject::tr("the station's stream comes in fragmented MP4, which cannot be "
                            "recorded as it is");
        } else if (line.startsWith("#EXT-X-BYTERANGE:")) {
            playlist.problem =
                QObject::tr("the station's stream comes in byte ranges, which cannot be recorded");
        } else if (line.startsWith("#EXT-X-STREAM-INF:")) {
            const auto attributes = Attributes(line.sliced(18));
            Variant next;
            next.bandwidth = attributes.value("BANDWIDTH").toLongLong();
            next.codecs = QString::fromUtf8(attributes.value("CODECS"));
            const QStringList codecs = next.codecs.split(',', Qt::SkipEmptyParts);
            // A RESOLUTION alone marks the variant as video even when it lists no codecs.
            next.hasVideo = attributes.contains("RESOLUTION") ||
                            std::any_of(codecs.begin(), codecs.end(), IsVideoCodec);
            // Without a CODECS list, a variant is neither known to be video nor known to be sound
            // alone.
            next.audioOnly = !next.hasVideo && !codecs.isEmpty();
            variant = next;
        } else if (!line.startsWith('#')) {
            // Relative addresses are resolved against the playlist's own address.
            const QUrl address = base.resolved(QUrl(QString::fromUtf8(line)));
            if (!IsWeb(address)) {
                unsafeAddress = true;
            } else if (variant) {
                variant->address = address;
                playlist.variants.append(*variant);
            } else {
                playlist.segments.append({sequence, address});
            }
            // A stream-inf line describes only the next address line, even when that address is
            // refused. The sequence advances on every address line, so segment numbers follow
            // their place in the playlist.
            variant.reset();
            ++sequence;
        }
    }
    // A playlist from the network names nothing on this computer.
    if (unsafeAddress && playlist.problem.isEmpty())
        playlist.problem = QObject::tr("the station's playlist names an address that is not on "
                                       "the web");
    return playlist;
}

// The strict '>' keeps the earlier of two sound-only variants of equal bandwidth.
std::optional<QUrl> HlsPlaylist::AudioVariant() const {
    const Variant* best = nullptr;
    for (const Variant& variant : variants)
        if (variant.audioOnly && (!best || variant.bandwidth > best->bandwidth))
            best = &variant;
    if (!best)
        for (const Variant& variant : variants)
            if (!variant.hasVideo) {
                best = &variant;
                break;
            }
    if (!best && !variants.isEmpty())
        best = &variants.front();
    return best ? std::optional<QUrl>(best->address) : std::nullopt;
}
