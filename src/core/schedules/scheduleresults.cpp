/*
 * Keeps each schedule's last result as a small three-line text file named after the schedule in
 * one folder. Write replaces the file whole through QSaveFile. Read parses it back and refuses any
 * file whose first two lines are not a valid ISO date and one of the two status words. Remove
 * deletes the file.
 */
#include "scheduleresults.h"

#include "core/files/paths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

const QByteArray kRecorded = "recorded";
const QByteArray kFailed = "failed";

} // namespace

ScheduleResults::ScheduleResults(QString folder) : folder_(std::move(folder)) {
}

// Three lines: when, whether it recorded, what to show.
bool ScheduleResults::Write(const QString& name, const ScheduleResult& result) const {
    if (!QDir().mkpath(folder_))
        return false;
    QString text = result.text;
    // A newline in the text would spread it over more lines, and Read takes only the third line,
    // so the rest would be lost.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes = result.when.toString(Qt::ISODate).toUtf8() + '\n' +
                             (result.recorded ? kRecorded : kFailed) + '\n' + text.toUtf8() + '\n';
    QSaveFile file(JoinPath(folder_, name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<ScheduleResult> ScheduleResults::Read(const QString& name) const {
    QFile file(JoinPath(folder_, name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 64 KiB is read. A written file ends in its newline, so it splits into four parts
    // with the last one empty, and three is the fewest a written file gives.
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    if (lines.size() < 3 || (lines[1] != kRecorded && lines[1] != kFailed))
        return std::nullopt;
    ScheduleResult result{QDateTime::fromString(QString::fromUtf8(lines[0]), Qt::ISODate),
                          lines[1] == kRecorded, QString::fromUtf8(lines[2])};
    if (!result.when.isValid())
        return std::nullopt;
    return result;
}

void ScheduleResults::Remove(const QString& name) const {
    QFile::remove(JoinPath(folder_, name));
}
