/*
 * Builds the entries of the list of recordings. Describe fills a RecordingFile from the file's
 * info, its known ending and whatever the given reader makes of its sound. RecordingEndings and
 * RecordingEnding match names against the known endings, and FormatLength and FormatSize turn
 * numbers into shown text.
 */
#include "recordingfile.h"

#include <QFileInfo>
#include <QLocale>

RecordingFile RecordingFile::Describe(const QFileInfo& info, const SoundReader& read) {
    RecordingFile recording;
    recording.path = info.filePath();
    recording.name = info.fileName();
    recording.modified = info.lastModified();
    recording.bytes = info.size();
    // The ending, without its dot, looks up the format. A name with no known ending keeps an empty
    // format and no length.
    const std::optional<KnownEnding> ending = KnownEndingOf(RecordingEnding(recording.name).mid(1));
    if (!ending)
        return recording;
    recording.format = ending->caption;
    // Only a regular file: opening a FIFO would wait for a writer.
    if (!info.isFile())
        return recording;
    if (const std::optional<RecordingSound> sound = read(recording.path, ending->container)) {
        recording.format = DescribeSound(ending->caption, *sound);
        recording.milliseconds = sound->milliseconds;
    }
    return recording;
}

const QStringList& RecordingEndings() {
    static const QStringList kEndings = [] {
        QStringList endings;
        for (const KnownEnding& known : KnownEndings())
            endings << QLatin1Char('.') + known.ending;
        return endings;
    }();
    return kEndings;
}

QString RecordingEnding(const QString& name) {
    for (const QString& ending : RecordingEndings()) {
        if (name.size() > ending.size() && name.endsWith(ending, Qt::CaseInsensitive))
            return name.right(ending.size());
    }
    return {};
}

QString FormatLength(qint64 milliseconds) {
    // Rounded to the nearest second: 3,725,400 ms gives 3725 s. The minutes part "2:05" is padded
    // to "02:05" by rightJustified, giving "1:02:05".
    const qint64 seconds = (milliseconds + 500) / 1000;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600)
        return minutesAndSeconds;
    return QStringLiteral("%1:%2")
        .arg(seconds / 3600)
        .arg(minutesAndSeconds.rightJustified(5, '0'));
}

QString FormatSize(qint64 bytes) {
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}
