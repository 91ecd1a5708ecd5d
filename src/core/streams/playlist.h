#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

// The playlist formats that radio stations publish. Hls is an M3U list of
// media segments, which the player takes as it is; the others the program
// reads itself and plays their entries.
enum class PlaylistFormat { None, Pls, M3u, Hls, Xspf, Asx };

// What an address's ending says it names: .pls, .m3u and .m3u8 (M3u: whether
// it is HLS shows only in the content), .xspf, .asx (also .wax and .wvx).
PlaylistFormat PlaylistFormatOfAddress(const QString& address);

// Whether the program reads the playlist at `address` before playing: every
// playlist ending but .m3u8, which mostly names HLS and goes to the player as
// it is (a plain .m3u8 list is recognised when the player cannot play it).
bool IsPlaylistAddress(const QString& address);

// What an HTTP Content-Type says, parameters and case aside; None when it
// names no playlist or may name either (video/x-ms-asf is ASX or a real ASF
// stream: only the content tells).
PlaylistFormat PlaylistFormatOfContentType(const QByteArray& contentType);

// What `content` is: by its start ("[playlist]", "#EXTM3U", an XSPF or ASX
// root element), then by `contentType`, then as a plain list of addresses.
// An M3U list with HLS tags is Hls.
PlaylistFormat RecognisePlaylist(const QByteArray& content, const QByteArray& contentType = {});

bool IsHlsPlaylist(const QByteArray& content);

// Whether a Content-Type names sound or pictures, which no playlist is served
// as (but ASX, which comes as video/x-ms-asf and its kin, and is told by its
// content).
bool IsMediaContentType(const QByteArray& contentType);

// Whether the start of what a server sends may still be a playlist, judged
// on its complete lines only.
bool MayBePlaylist(const QByteArray& start, const QByteArray& contentType);

// The entries of a playlist in the given format, in order, each resolved
// against the playlist's own address (after redirects): a relative or
// server-absolute entry of a web playlist becomes a web address, one of a
// local playlist a local path.
QStringList PlaylistEntries(const QByteArray& content, const QUrl& playlist, PlaylistFormat format);

// The first entry, reading a list in no known format as M3U; empty when the
// playlist holds none.
QString FirstPlaylistEntry(const QByteArray& content, const QUrl& playlist);
