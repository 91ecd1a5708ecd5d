#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// A playlist address (.pls or .m3u) that the program resolves itself; HLS
// lists (.m3u8, or an .m3u with HLS tags) go to the player as they are.
bool IsPlaylistAddress(const QString& address);
bool IsHlsPlaylist(const QByteArray& content);

// The first entry of a PLS or M3U playlist, resolved against the playlist's
// own address; empty when the playlist holds none.
QString FirstPlaylistEntry(const QByteArray& content, const QUrl& playlist);
