/*
 * Recognises PLS and M3U playlists by their address, tells HLS lists by their tags, and takes the
 * first entry from a playlist's text, resolving a relative one against the playlist's address.
 */
#include "playlist.h"

#include <QList>
#include <QRegularExpression>

bool IsPlaylistAddress(const QString& address) {
    const QUrl url(address);
    // A one-letter scheme, as QUrl reads the drive in C:/x.pls, is taken as a plain path; with a
    // real scheme only the URL path counts, so a query after .pls still matches.
    const QString path =
        (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1 ? url.path() : address)
            .toLower();
    return path.endsWith(QLatin1String(".pls")) || path.endsWith(QLatin1String(".m3u"));
}

bool IsHlsPlaylist(const QByteArray& content) {
    return content.contains("#EXT-X-");
}

QString FirstPlaylistEntry(const QByteArray& content, const QUrl& playlist) {
    const QString text = QString::fromUtf8(content);
    static const QRegularExpression plsEntry(QStringLiteral("^\\s*File\\d+\\s*=\\s*(.+?)\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::MultilineOption);
    QString entry;
    // A [playlist] header anywhere means PLS: the first File<n>= line in the text wins, whatever
    // its number.
    if (text.contains(QLatin1String("[playlist]"), Qt::CaseInsensitive)) {
        entry = plsEntry.match(text).captured(1);
    } else {
        for (const QString& raw : text.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
            const QString line = raw.trimmed();
            if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
                entry = line;
                break;
            }
        }
    }
    if (entry.isEmpty())
        return QString();
    // A relative entry names a place beside the playlist.
    const QUrl url(entry);
    if (url.isRelative() && !entry.startsWith(QLatin1Char('/')))
        return playlist.resolved(url).toString(playlist.isLocalFile() ? QUrl::PreferLocalFile
                                                                      : QUrl::None);
    return entry;
}
