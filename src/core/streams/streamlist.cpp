/*
 * Reads and writes the list of remembered addresses as quoted lines ending in CR LF. Reading
 * splits on CR and strips quotes. Appending adds one line, but only to a regular file. Rewriting
 * goes through a save file, so the old list stays until the new one is complete.
 */
#include "streamlist.h"

#include "core/settings/settingsrecord.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Quotes inside an entry are not escaped, so such an entry reads back without them, since
// ReadStreamList removes every quote.
QByteArray Line(const QString& entry) {
    return '"' + entry.toLocal8Bit() + "\"\r\n";
}

} // namespace

QStringList ReadStreamList(const QString& path) {
    const QByteArray text = ReadSettingsFileBytes(path).bytes;
    QStringList entries;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype cr = text.indexOf('\r', start);
        const qsizetype end = cr < 0 ? text.size() : cr;
        QByteArray line = text.sliced(start, end - start);
        line.removeIf([](char c) { return c == '"'; });
        entries.append(QString::fromLocal8Bit(line));
        if (cr < 0)
            break;
        start = cr + 1;
        // A CR followed by LF ends one line, not two: "a\r\nb" gives "a" and "b", and a final CR
        // LF adds no empty entry because the loop stops at the end of the text.
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
    return entries;
}

bool AppendStreamEntry(const QString& path, const QString& entry) {
    // Opened by hand so that a FIFO in the file's place can neither block the
    // open nor take the line; only a regular file is appended to.
    const int fd = open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat info {};
    QFile file;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !file.open(fd, QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        close(fd);
        return false;
    }
    const QByteArray line = Line(entry);
    // A short write or a failed flush both give false.
    return file.write(line) == line.size() && file.flush();
}

bool WriteStreamList(const QString& path, const QStringList& entries) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& entry : entries) {
        const QByteArray line = Line(entry);
        // On a short write the temporary file is dropped, so the file on disk stays as it was.
        if (file.write(line) != line.size()) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}
