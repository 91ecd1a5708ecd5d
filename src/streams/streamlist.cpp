/*
 * Keeps stream addresses in a text file, one quoted entry per CR LF line in the local 8-bit
 * encoding, read whole, appended one at a time or rewritten as a whole.
 */
#include "streamlist.h"

#include <QFile>
#include <QSaveFile>

namespace {

QByteArray Line(const QString& entry) {
    return '"' + entry.toLocal8Bit() + "\"\r\n";
}

} // namespace

QStringList ReadStreamList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    QStringList entries;
    QByteArray line;
    auto finish = [&] {
        line.replace("\"", "");
        entries.append(QString::fromLocal8Bit(line));
        line.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only CR ends a line, CR LF counting once, and every quote is stripped: "\"a\"\r\n\r\n"
        // reads as a and an empty entry.
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            finish();
        } else {
            line += text[i];
        }
    }
    if (!line.isEmpty())
        finish();
    return entries;
}

bool AppendStreamEntry(const QString& path, const QString& entry) {
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    const QByteArray line = Line(entry);
    return file.write(line) == line.size() && file.flush();
}

bool WriteStreamList(const QString& path, const QStringList& entries) {
    // QSaveFile writes aside and commit replaces the file, so a failed or cancelled write keeps
    // the old list.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& entry : entries) {
        const QByteArray line = Line(entry);
        if (file.write(line) != line.size()) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}
