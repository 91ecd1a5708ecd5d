/*
 * Recognises the playlist formats that stations publish and extracts their entries.
 * RecognisePlaylist decides on the decoded text's start first, then on the Content-Type, then on
 * whether every address line looks like a URL. PlaylistEntries picks a parser for the format: PLS
 * File lines, M3U address lines, XSPF through an XML reader, or ASX by a regex search. It then
 * resolves each entry against the playlist's address. Text normalises encoding, byte order mark
 * and line endings before any text parser runs. The address-based helpers judge only the path's
 * ending.
 */
#include "playlist.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// How much of the start is searched for an XML root element: enough for an
// XML declaration, a doctype and a comment or two before it.
constexpr qsizetype kRootSearchChars = 4096;

// The address's path in lower case; a one-letter "scheme" is a drive letter.
QString LowerPath(const QString& address) {
    const QUrl url(address);
    // A URL with a longer scheme is judged by its path alone, so a query such as "?f=.pls" does
    // not count; for "C:\Radio.PLS" the whole address is lowercased.
    const bool web = url.isValid() && url.scheme().size() > 1;
    return (web ? url.path() : address).toLower();
}

// The text of a playlist: the encoding its byte order mark names (UTF-8 when
// there is none), the mark dropped, every line ending made "\n".
QString Text(const QByteArray& content) {
    // The encoding comes from the bytes when they show one; otherwise UTF-8 is used.
    QStringDecoder decoder(
        QStringConverter::encodingForData(content).value_or(QStringConverter::Utf8));
    QString text = decoder.decode(content);
    // A leading U+FEFF is dropped so that the start checks meet "[playlist]" or "#EXTM3U" first.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // "\r\n" is replaced before lone "\r", so a CRLF becomes one "\n" and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The lines that are neither blank nor comments, trimmed.
QStringList AddressLines(const QString& text) {
    QStringList lines;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Lines starting with "#" include M3U tags such as #EXTINF, so only addresses remain.
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines.append(line);
    }
    return lines;
}

bool HasHlsTags(const QString& text) {
    // Any "#EXT-X-" tag anywhere in the text, such as "#EXT-X-TARGETDURATION", marks HLS.
    return text.contains(QLatin1String("#EXT-X-"), Qt::CaseInsensitive);
}

std::optional<PlaylistFormat> XmlRootFormat(const QString& text) {
    // Skips whitespace, processing instructions, comments and a doctype; the first element must
    // then be asx or playlist, and group 2 holds its attributes.
    static const QRegularExpression root(
        QStringLiteral(
            "^(?:\\s|<\\?.*?\\?>|<!--.*?-->|<!DOCTYPE[^>]*>)*<\\s*(asx|playlist)\\b([^>]*)>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // A preamble longer than kRootSearchChars leaves the root unseen, giving no match.
    const QRegularExpressionMatch match = root.match(text.left(kRootSearchChars));
    if (!match.hasMatch())
        return std::nullopt;
    if (match.captured(1).compare(QLatin1String("asx"), Qt::CaseInsensitive) == 0)
        return PlaylistFormat::Asx;
    // A playlist root counts as XSPF only when its attributes name the XSPF namespace; otherwise
    // no format is returned.
    if (match.captured(2).contains(QLatin1String("xspf.org/ns"), Qt::CaseInsensitive))
        return PlaylistFormat::Xspf;
    return std::nullopt;
}

QString Resolved(const QString& entry, const QUrl& playlist) {
    const QUrl url(entry, QUrl::TolerantMode);
    // Entries with a real scheme are kept as written; a one-letter scheme is a drive letter and
    // falls through.
    if (url.scheme().size() > 1)
        return entry;
    if (playlist.isLocalFile()) {
        // A path beside a local playlist, taken as a path: "#" or "?" in a
        // file name is no fragment or query.
        const QDir folder = QFileInfo(playlist.toLocalFile()).dir();
        // cleanPath folds "./" and "../" segments; an absolute entry path is kept as it is.
        return QDir::cleanPath(folder.filePath(entry));
    }
    return playlist.resolved(url).toString();
}

QStringList PlsEntries(const QString& text) {
    // Group 1 is the number and group 2 the value, with the lazy match and "\s*$" trimming
    // trailing space; multiline mode anchors each line.
    static const QRegularExpression line(QStringLiteral("^\\s*File(\\d+)\\s*=\\s*(.*?)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::MultilineOption);
    QList<std::pair<qlonglong, QString>> numbered;
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Empty values, such as "File2=", are skipped.
        if (!match.captured(2).isEmpty())
            numbered.append({match.captured(1).toLongLong(), match.captured(2)});
    }
    // FileN numbers the entries; the lines may come in any order.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList entries;
    for (const auto& [number, entry] : numbered)
        entries.append(entry);
    return entries;
}

QStringList XspfEntries(const QByteArray& content) {
    // The reader finds the encoding from the XML declaration itself.
    QXmlStreamReader xml(content);
    QStringList entries;
    // Counts open track elements, so only a location inside a track is taken; a location outside
    // any track is ignored.
    int tracks = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == QLatin1String("track")) {
                ++tracks;
            } else if (tracks > 0 && xml.name() == QLatin1String("location")) {
                // readElementText consumes the location's end tag, so the switch never sees it.
                const QString location = xml.readElementText().trimmed();
                if (!location.isEmpty())
                    entries.append(location);
            }
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == QLatin1String("track"))
                --tracks;
            break;
        default:
            break;
        }
    }
    // On an XML error atEnd turns true and the loop stops with the entries collected so far.
    return entries; // what came before any damage
}

// ASX files are often not well-formed XML (upper-case tags, unquoted values,
// a bare "&" in an address), so their references are searched for.
QStringList AsxEntries(const QString& text) {
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression ref(
        QStringLiteral("<\\s*(?:ref|entryref)\\b[^>]*?\\bhref\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|"
                       "([^\\s>\"']+))"),
        QRegularExpression::CaseInsensitiveOption);
    QString uncommented = text;
    // Comments are removed first, so a commented-out reference is not taken.
    uncommented.remove(comment);
    QStringList entries;
    for (auto it = ref.globalMatch(uncommented); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Only one of the three alternatives (double-quoted, single-quoted, bare) matches, so the
        // concatenation gives that one.
        QString entry = match.captured(1) + match.captured(2) + match.captured(3);
        // "&amp;" is decoded last, so "&amp;lt;" becomes "&lt;" and not "<".
        entry.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        entry = entry.trimmed();
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return entries;
}

} // namespace

PlaylistFormat PlaylistFormatOfAddress(const QString& address) {
    const QString path = LowerPath(address);
    // A .m3u8 ending gives M3u here; whether it is HLS is decided only by the content.
    if (path.endsWith(QLatin1String(".pls")))
        return PlaylistFormat::Pls;
    if (path.endsWith(QLatin1String(".m3u")) || path.endsWith(QLatin1String(".m3u8")))
        return PlaylistFormat::M3u;
    if (path.endsWith(QLatin1String(".xspf")))
        return PlaylistFormat::Xspf;
    if (path.endsWith(QLatin1String(".asx")) || path.endsWith(QLatin1String(".wax")) ||
        path.endsWith(QLatin1String(".wvx")))
        return PlaylistFormat::Asx;
    return PlaylistFormat::None;
}

bool IsPlaylistAddress(const QString& address) {
    // An .m3u8 address is left to the player.
    return PlaylistFormatOfAddress(address) != PlaylistFormat::None &&
           !LowerPath(address).endsWith(QLatin1String(".m3u8"));
}

PlaylistFormat PlaylistFormatOfContentType(const QByteArray& contentType) {
    // "Audio/X-MpegURL; charset=utf-8" becomes "audio/x-mpegurl".
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    if (type == "audio/x-scpls" || type == "audio/scpls" || type == "application/pls+xml")
        return PlaylistFormat::Pls;
    if (type == "audio/x-mpegurl" || type == "audio/mpegurl" ||
        type == "application/vnd.apple.mpegurl" || type == "application/x-mpegurl" ||
        type == "application/mpegurl" || type == "text/uri-list")
        return PlaylistFormat::M3u;
    if (type == "application/xspf+xml")
        return PlaylistFormat::Xspf;
    return PlaylistFormat::None;
}

PlaylistFormat RecognisePlaylist(const QByteArray& content, const QByteArray& contentType) {
    const QString text = Text(content);
    // Trimming lets leading blank lines and spaces pass the start checks.
    const QString start = text.trimmed();
    if (start.startsWith(QLatin1String("[playlist]"), Qt::CaseInsensitive))
        return PlaylistFormat::Pls;
    if (start.startsWith(QLatin1String("#EXTM3U"), Qt::CaseInsensitive))
        return HasHlsTags(text) ? PlaylistFormat::Hls : PlaylistFormat::M3u;
    // The XML root is checked before the Content-Type, so an ASX served as video/x-ms-asf is still
    // found.
    if (const auto root = XmlRootFormat(start))
        return *root;
    switch (const PlaylistFormat byType = PlaylistFormatOfContentType(contentType)) {
    case PlaylistFormat::None:
        break;
    case PlaylistFormat::M3u:
        // An M3U type without "#EXTM3U" is still HLS when the text carries "#EXT-X-" tags.
        return HasHlsTags(text) ? PlaylistFormat::Hls : PlaylistFormat::M3u;
    default:
        return byType;
    }
    // A bare list of addresses, as text/uri-list has it.
    const QStringList lines = AddressLines(text);
    const bool addresses =
        !lines.isEmpty() && std::all_of(lines.begin(), lines.end(), [](const QString& line) {
            return !line.contains(QLatin1Char(' ')) && QUrl(line).scheme().size() > 1 &&
                   line.contains(QLatin1String("://"));
        });
    return addresses ? PlaylistFormat::M3u : PlaylistFormat::None;
}

bool IsHlsPlaylist(const QByteArray& content) {
    return HasHlsTags(Text(content));
}

bool IsMediaContentType(const QByteArray& contentType) {
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    // Playlist types and Windows Media types, which may be ASX, do not count as media.
    if (PlaylistFormatOfContentType(type) != PlaylistFormat::None ||
        type.startsWith("video/x-ms-") || type.startsWith("audio/x-ms-"))
        return false;
    return type.startsWith("audio/") || type.startsWith("video/") || type == "application/ogg";
}

bool MayBePlaylist(const QByteArray& start, const QByteArray& contentType) {
    // The last, possibly unfinished line is cut off so that a half-received line cannot decide;
    // with no newline the whole start is judged.
    const qsizetype lineEnd = start.lastIndexOf('\n');
    return RecognisePlaylist(lineEnd < 0 ? start : start.left(lineEnd + 1), contentType) !=
           PlaylistFormat::None;
}

QStringList PlaylistEntries(const QByteArray& content, const QUrl& playlist,
                            PlaylistFormat format) {
    QStringList entries;
    switch (format) {
    case PlaylistFormat::None:
        return {};
    case PlaylistFormat::Pls:
        entries = PlsEntries(Text(content));
        break;
    case PlaylistFormat::M3u:
    case PlaylistFormat::Hls:
        entries = AddressLines(Text(content));
        break;
    case PlaylistFormat::Xspf:
        entries = XspfEntries(content);
        break;
    case PlaylistFormat::Asx:
        entries = AsxEntries(Text(content));
        break;
    }
    // Every parser's entries pass through Resolved, whatever the format.
    for (QString& entry : entries)
        entry = Resolved(entry, playlist);
    return entries;
}

QString FirstPlaylistEntry(const QByteArray& content, const QUrl& playlist) {
    // No Content-Type is given here; unrecognised content is read as M3U, taking every non-comment
    // line, and value(0) gives an empty string when there is none.
    const PlaylistFormat format = RecognisePlaylist(content);
    return PlaylistEntries(content, playlist,
                           format == PlaylistFormat::None ? PlaylistFormat::M3u : format)
        .value(0);
}
