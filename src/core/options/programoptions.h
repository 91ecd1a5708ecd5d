#pragma once

#include "recordingrequest.h"

#include <QString>
#include <QStringList>

// The program's command-line options. Without any, the program starts as a
// window and records only when its settings say so.
struct ProgramOptions {
    bool record = false;   // --record: record at once, end when saved
    bool noWindow = false; // --no-window
    RecordingRequest request;
    // --scheduled NAME: the scheduled recording (its timer's name) that
    // started this run; it records only the rest of its slot and leaves its
    // result for the Scheduled Tasks window.
    QString scheduled;

    bool operator==(const ProgramOptions&) const = default;
};

struct ParsedCommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    ProgramOptions options;
    // For Error: one line for stderr, starting "tandix-audio-recorder: ".
    QString error;
};

// The exit status of a command line that is refused.
constexpr int kUsageStatus = 2;

// `arguments` without the program's name.
ParsedCommandLine ParseCommandLine(const QStringList& arguments);
// The arguments that ParseCommandLine reads back as `options`.
QStringList CommandLineArguments(const ProgramOptions& options);
// What --help and --version print.
QString UsageText();
QString VersionText();
