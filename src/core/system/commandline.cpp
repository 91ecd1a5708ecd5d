/*
 * Builds command lines in two forms: the composed text, and the program with its arguments split
 * on blanks.
 */
#include "commandline.h"

#include "core/files/paths.h"

CommandLine SplitCommandLine(const QString& text) {
    // Runs of blanks count as one separator, and empty text leaves both program and arguments
    // empty.
    CommandLine line{text, {}, text.split(QLatin1Char(' '), Qt::SkipEmptyParts)};
    if (!line.arguments.isEmpty())
        line.program = line.arguments.takeFirst();
    return line;
}

CommandLine EncoderCommandLine(const QString& encoderFolder, const QString& command,
                               const QString& files) {
    // With command "enc -q 5", the program is enc in the encoder folder, and -q and 5 are its
    // arguments.
    CommandLine line{JoinPath(encoderFolder, command) + QLatin1Char(' ') + files, {}, {}};
    QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.isEmpty())
        line.program = JoinPath(encoderFolder, words.takeFirst());
    line.arguments = words;
    if (!files.isEmpty())
        line.arguments << files;
    return line;
}
