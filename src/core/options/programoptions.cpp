#include "programoptions.h"

#include "core/formats/fileformats.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

const char* const kProgram = "tandix-audio-recorder";
// A week: a longer recording is a typing mistake rather than a wish.
constexpr double kMostMinutes = 10080;

struct QualityName {
    Quality quality;
    const char* name;
};
constexpr QualityName kQualityNames[] = {
    {Quality::Telephone, "telephone"}, {Quality::Radio, "radio"}, {Quality::CD, "cd"}};

// What breaks a line or a terminal: C0 and C1 controls, line and paragraph
// separators.
bool IsControl(QChar c) {
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
           c.category() == QChar::Separator_Paragraph;
}

bool HasControl(const QString& text) {
    return std::any_of(text.begin(), text.end(), IsControl);
}

// A value as an error line shows it: quoted, its controls left out, so that
// the line stays one line whatever was typed.
QString Quoted(QString value) {
    value.removeIf(IsControl);
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// Reads an option's value into the options; returns what is wrong with it,
// to follow the option's name and the quoted value, or nothing.
using Reader = QString (*)(const QString& value, ProgramOptions& options);

QString ReadMinutes(const QString& value, ProgramOptions& options) {
    // Plain decimals only: no exponent, no blanks, a point whatever the
    // locale. A sign is read so that "-5" is told it is out of range.
    static const QRegularExpression kDecimal(
        QStringLiteral(R"(\A[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)\z)"));
    if (!kDecimal.match(value).hasMatch())
        return QStringLiteral("is not a number like 15 or 1.5");
    const double minutes = value.toDouble();
    if (!(minutes > 0 && minutes <= kMostMinutes))
        return QStringLiteral("is out of range: it must be more than 0 and at most %1, a week")
            .arg(kMostMinutes);
    options.request.minutes = minutes;
    return {};
}

QString ReadQuality(const QString& value, ProgramOptions& options) {
    for (const QualityName& entry : kQualityNames) {
        if (value == QLatin1String(entry.name)) {
            options.request.quality = entry.quality;
            return {};
        }
    }
    return QStringLiteral("is not one of telephone, radio, cd");
}

QString ReadChannels(const QString& value, ProgramOptions& options) {
    if (value == QLatin1String("mono"))
        options.request.channels = Channels::Mono;
    else if (value == QLatin1String("mono16"))
        options.request.channels = Channels::Mono16;
    else if (value == QLatin1String("stereo"))
        options.request.channels = Channels::Stereo;
    else
        return QStringLiteral("is not one of mono, mono16, stereo");
    return {};
}

QString ReadFormat(const QString& value, ProgramOptions& options) {
    if (!FileFormatFromName(value))
        return QStringLiteral("is not one of ") +
               FileFormatNames(QStringLiteral(", "), QStringLiteral(", "));
    options.request.format = value;
    return {};
}

// A name, an address or a folder goes to the audio server or into a systemd
// unit as it is: a control there would end the line or hide what follows.
QString CheckedText(const QString& value) {
    if (value.isEmpty())
        return QStringLiteral("is empty");
    if (HasControl(value))
        return QStringLiteral("holds a control character");
    return {};
}

QString ReadScheduled(const QString& value, ProgramOptions& options) {
    // The name becomes a file name: no '/', no hidden file, nothing a shell
    // or a unit file would read differently.
    static const QRegularExpression kName(QStringLiteral(R"(\A[A-Za-z0-9_-][A-Za-z0-9_.-]*\z)"));
    if (!kName.match(value).hasMatch())
        return QStringLiteral("must be letters, digits, '_', '.' and '-', not starting with '.'");
    options.scheduled = value;
    return {};
}

struct Option {
    enum Kind { Help, Version, Flag, Value };
    const char* name;
    Kind kind;
    // Records only: given without --record, the command line is refused.
    bool needsRecord;
    bool ProgramOptions::*flag = nullptr; // what a Flag sets
    Reader read = nullptr;                // what reads a Value
    // What a Value of text sets, checked by CheckedText, instead of `read`.
    QString RecordingRequest::*text = nullptr;
};

const Option kOptions[] = {
    {"--help", Option::Help, false},
    {"-h", Option::Help, false},
    {"--version", Option::Version, false},
    {"-V", Option::Version, false},
    {"--record", Option::Flag, false, &ProgramOptions::record},
    {"--no-window", Option::Flag, true, &ProgramOptions::noWindow},
    {"--minutes", Option::Value, true, nullptr, ReadMinutes},
    {"--quality", Option::Value, true, nullptr, ReadQuality},
    {"--channels", Option::Value, true, nullptr, ReadChannels},
    {"--format", Option::Value, true, nullptr, ReadFormat},
    {"--input", Option::Value, true, nullptr, nullptr, &RecordingRequest::input},
    {"--stream", Option::Value, true, nullptr, nullptr, &RecordingRequest::stream},
    {"--output", Option::Value, true, nullptr, nullptr, &RecordingRequest::output},
    {"--scheduled", Option::Value, true, nullptr, ReadScheduled},
};

// Exact names only: an abbreviation that is unambiguous today would change
// its meaning when a later version adds an option.
const Option* FindOption(const QString& name) {
    for (const Option& option : kOptions) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

ParsedCommandLine Refused(const QString& what) {
    ParsedCommandLine parsed;
    parsed.action = ParsedCommandLine::Action::Error;
    parsed.error =
        QLatin1String(kProgram) + QStringLiteral(": ") + what + QStringLiteral(" (see --help)");
    return parsed;
}

ParsedCommandLine Answered(ParsedCommandLine::Action action) {
    ParsedCommandLine parsed;
    parsed.action = action;
    return parsed;
}

} // namespace

// Read from left to right, and the first of --help, --version and a wrong
// argument decides: "--help --bogus" helps, "--bogus --help" is refused. What
// depends on the whole line (--record missing, --input with --stream) is
// checked after it, so --help anywhere answers a line that only combines
// options wrongly. An option given twice counts as given last, as GNU tools
// have it; each value is checked as it comes, also one overridden later.
ParsedCommandLine ParseCommandLine(const QStringList& arguments) {
    ProgramOptions options;
    QString firstNeedingRecord;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // The program takes no operands, not even after "--".
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument.size() == 1)
            return Refused(QStringLiteral("unexpected argument ") + Quoted(argument));

        const qsizetype equals =
            argument.startsWith(QLatin1String("--")) ? argument.indexOf(QLatin1Char('=')) : -1;
        const QString name = equals < 0 ? argument : argument.left(equals);
        const Option* option = FindOption(name);
        if (!option)
            return Refused(QStringLiteral("unknown option ") + Quoted(argument));
        if (option->kind != Option::Value && equals >= 0)
            return Refused(name + QStringLiteral(" takes no value, but was given ") +
                           Quoted(argument.mid(equals + 1)));

        if (option->needsRecord && firstNeedingRecord.isEmpty())
            firstNeedingRecord = name;
        switch (option->kind) {
        case Option::Help:
            return Answered(ParsedCommandLine::Action::Help);
        case Option::Version:
            return Answered(ParsedCommandLine::Action::Version);
        case Option::Flag:
            options.*option->flag = true;
            break;
        case Option::Value: {
            // As with getopt, the next word is the value even when it starts
            // with '-': a folder may be named so.
            if (equals < 0 && i + 1 >= arguments.size())
                return Refused(name + QStringLiteral(" needs a value"));
            const QString value = equals < 0 ? arguments[++i] : argument.mid(equals + 1);
            const QString problem =
                option->read ? option->read(value, options) : CheckedText(value);
            if (problem.isEmpty() && option->text)
                options.request.*option->text = value;
            if (!problem.isEmpty())
                return Refused(name + QLatin1Char(' ') + Quoted(value) + QLatin1Char(' ') +
                               problem);
            break;
        }
        }
    }

    if (!options.record && !firstNeedingRecord.isEmpty())
        return Refused(firstNeedingRecord + QStringLiteral(" needs --record"));
    // A station plays through what the computer plays: it has its own input.
    if (!options.request.input.isEmpty() && !options.request.stream.isEmpty())
        return Refused(QStringLiteral("--input and --stream cannot be used together"));
    ParsedCommandLine parsed;
    parsed.options = options;
    return parsed;
}

QStringList CommandLineArguments(const ProgramOptions& options) {
    QStringList arguments;
    if (options.record)
        arguments << QStringLiteral("--record");
    if (options.noWindow)
        arguments << QStringLiteral("--no-window");
    if (!options.scheduled.isEmpty())
        arguments << QStringLiteral("--scheduled") << options.scheduled;
    const RecordingRequest& request = options.request;
    // The shortest decimals that read back as the same number, never with an
    // exponent, which --minutes refuses: "15", "0.5".
    if (request.minutes)
        arguments << QStringLiteral("--minutes")
                  << QString::number(*request.minutes, 'f', QLocale::FloatingPointShortest);
    if (request.quality) {
        for (const QualityName& entry : kQualityNames) {
            if (entry.quality == *request.quality)
                arguments << QStringLiteral("--quality") << QLatin1String(entry.name);
        }
    }
    if (request.channels)
        arguments << QStringLiteral("--channels")
                  << (*request.channels == Channels::Stereo   ? QStringLiteral("stereo")
                      : *request.channels == Channels::Mono16 ? QStringLiteral("mono16")
                                                              : QStringLiteral("mono"));
    if (!request.format.isEmpty())
        arguments << QStringLiteral("--format") << request.format;
    if (!request.input.isEmpty())
        arguments << QStringLiteral("--input") << request.input;
    if (!request.stream.isEmpty())
        arguments << QStringLiteral("--stream") << request.stream;
    if (!request.output.isEmpty())
        arguments << QStringLiteral("--output") << request.output;
    return arguments;
}

QString UsageText() {
    const QString usage =
        QStringLiteral("Usage: tandix-audio-recorder [OPTION]...\n"
                       "Record sound from an input of the computer or from an internet radio.\n"
                       "\n"
                       "Without options the window opens as usual. Options apply to this run\n"
                       "only and are never written to the settings; what they leave out comes\n"
                       "from the settings.\n"
                       "\n"
                       "  --record             record at once; the run ends when the recording\n"
                       "                         is saved\n"
                       "  --minutes N          stop after N minutes, such as 15 or 0.5 (at most\n"
                       "                         10080, a week)\n"
                       "  --quality QUALITY    telephone, radio or cd\n"
                       "  --channels CHANNELS  mono (8-bit), mono16 (16-bit) or stereo\n"
                       "  --format FORMAT      %1, at the level the\n"
                       "                         settings give that format\n"
                       "  --input NAME         the audio server's source to record, monitor for\n"
                       "                         what the computer plays, or default for the\n"
                       "                         server's default input\n"
                       "  --stream URL         record the radio station at the address URL as it\n"
                       "                         is broadcast: its own format, one file per\n"
                       "                         title; no sound card needed, and --quality,\n"
                       "                         --channels and --format do not apply\n"
                       "  --output DIR         save the recording in the folder DIR, made if\n"
                       "                         missing\n"
                       "  --no-window          record without the window; Ctrl+C or SIGTERM\n"
                       "                         saves the recording and ends the run\n"
                       "  --scheduled NAME     record the scheduled recording NAME; the program's\n"
                       "                         own timers use it\n"
                       "  -h, --help           show this help and exit\n"
                       "  -V, --version        show the version and exit\n"
                       "\n"
                       "Every option but --help and --version needs --record, and --input and\n"
                       "--stream exclude each other. A value may also follow an '=', as in\n"
                       "--minutes=15. An option given twice counts as given last.\n"
                       "\n"
                       "Exit status: 0 on success, 1 if the recording failed, 2 if the command\n"
                       "line was wrong.\n"
                       "\n"
                       "Examples:\n"
                       "  tandix-audio-recorder --record --minutes 15 --input monitor --no-window\n"
                       "  tandix-audio-recorder --record --stream http://radio.example/live\n");
    return usage.arg(FileFormatNames(QStringLiteral(", "), QStringLiteral(" or ")));
}

QString VersionText() {
    return QStringLiteral("tandix-audio-recorder (Tandix Audio Recorder) 6.0\n");
}
