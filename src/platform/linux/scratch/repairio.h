#pragma once

#include <QByteArray>
#include <QtGlobal>

// Positioned reads and writes (pread, pwrite): they leave the descriptor's
// file offset alone, whoever else writes through it.

// The file's size, or -1.
qint64 FileSize(int fd);
// Up to `size` bytes from `offset`; fewer at the end of the file, none on an error.
QByteArray ReadAt(int fd, qint64 offset, qint64 size);
// Whether all of `data` was written at `offset`.
bool WriteAt(int fd, qint64 offset, const QByteArray& data);
// Whether the file now ends at `size`; true when it already does.
bool CutAt(int fd, qint64 size);
// Where the frames of an MP3 or AAC file begin: after an ID3v2 tag, when
// there is one.
qint64 AfterId3Tag(int fd);
