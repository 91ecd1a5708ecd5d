/*
 * Supports the external MP3 encoder with the bitrate list, the notice shown when the encoder is
 * missing, and the encoder window's starting file pattern. It also reads and writes the remembered
 * command line. The writer stores the command as one quoted field with its quotes doubled, and the
 * reader takes the first line of the file and undoes that quoting.
 */
#include "encoder.h"

#include "core/files/paths.h"
#include "core/settings/settingsrecord.h"

#include <QSaveFile>

// Fourteen rates in kilobits per second, held as text, lowest first.
QStringList EncoderBitrates() {
    return {"32",  "40",  "48",  "56",  "64",  "80",  "96",
            "112", "128", "160", "192", "224", "256", "320"};
}

// Lines end in CR LF, and the folder sentence is added, between two extra line breaks, only when a
// folder is given.
QString EncoderNotice(const QString& encoderFolder) {
    const QString lineBreak = QStringLiteral("\r\n");
    return QStringLiteral("To install the free Blade mp3 encoder, download bladeenc.exe (do an "
                          "Internet search to find "
                          "it) and save to folder 'Tandix Audio Recorder'.  For details, see Help "
                          "> Tandix Audio "
                          "Recorder Help Question 7.") +
           QStringLiteral(
               "The algorithm to create MP3 files is patented. Tandix would not be able to ") +
           lineBreak +
           QStringLiteral(
               "include an MP3 feature without either charging a fee or violating the law ") +
           lineBreak +
           QStringLiteral(
               "in many countries.  Tandix Audio Recorder comes with the ability to use the ") +
           lineBreak +
           QStringLiteral(
               "free bladeenc MP3 encoder, which you can download separately. You are ") +
           lineBreak +
           QStringLiteral("responsible for compliance with any licensing restrictions imposed by "
                          "MP3 encoders.") +
           lineBreak +
           (encoderFolder.isEmpty()
                ? QString()
                : lineBreak +
                      QStringLiteral("Put the encoder, named bladeenc, in the folder \"%1\".")
                          .arg(encoderFolder) +
                      lineBreak);
}

QString EncoderFileSelection(const QString& recordingFolder, const QString& otherFolder) {
    // An empty result means the recording folder is not there, and the pattern then falls back to
    // otherFolder.
    const QString existing = ExistingPath(recordingFolder);
    return JoinPath(existing.isEmpty() ? otherFolder : existing, QStringLiteral("*.wav"));
}

std::optional<QString> ReadEncoderCommand(const QString& path) {
    const QByteArray bytes = ReadSettingsFileBytes(path).bytes;
    // Only the first line counts; with no newline, the whole file is that line.
    const qsizetype lineEnd = bytes.indexOf('\n');
    QByteArrayView line =
        lineEnd < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(lineEnd);
    // Drops the CR that a CR LF ending leaves behind.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    qsizetype pos = 0;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    // A blank or empty line gives no command.
    if (pos == line.size())
        return std::nullopt;
    // Blanks before the comma are kept; for example, `ab ,c` reads as "ab ".
    if (line[pos] != '"') { // not quoted: up to the first comma
        const qsizetype comma = line.indexOf(',', pos);
        return QString::fromLocal8Bit(line.sliced(pos, (comma < 0 ? line.size() : comma) - pos));
    }
    QByteArray text;
    text.reserve(line.size() - pos);
    // Starts after the opening quote: a doubled quote adds one quote, a lone quote ends the field
    // and the rest of the line is ignored, and a missing closing quote runs the field to the line
    // end. For example, "a""b",x reads as a"b.
    for (++pos; pos < line.size(); ++pos) {
        if (line[pos] == '"') {
            if (pos + 1 < line.size() && line[pos + 1] == '"') {
                text += '"';
                ++pos;
                continue;
            }
            break;
        }
        text += line[pos];
    }
    return QString::fromLocal8Bit(text);
}

// Writes, for example, a"b as "a""b" followed by CR LF, and returns false if the open, the write
// or the commit fails.
bool WriteEncoderCommand(const QString& path, const QString& command) {
    QByteArray text = command.toLocal8Bit();
    text.replace("\"", "\"\"");
    const QByteArray record = '"' + text + "\"\r\n";
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(record) != record.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
