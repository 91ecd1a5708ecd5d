#pragma once

#include <QString>
#include <QStringList>

// A command line as the program composes it (`text`), and the program and
// arguments it is started with: never through a shell, so nothing in an
// argument (blanks, "*", "$") changes what runs.
struct CommandLine {
    QString text;
    QString program;
    QStringList arguments;
};

// Words separated by blanks: the first is the program, the rest arguments.
CommandLine SplitCommandLine(const QString& text);

// The encoder's command line: the folder that holds the encoder, a
// separator, the command (its first word names a program in that folder, its
// other words are options), a blank and the file selection, which stays one argument however
// many blanks its folder holds and is passed as it is, patterns unexpanded.
CommandLine EncoderCommandLine(const QString& encoderFolder, const QString& command,
                               const QString& files);
