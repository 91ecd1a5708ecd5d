/*
 * Checks the command-line parser and its companions through their outputs. ParseCommandLine turns
 * a list of words into an action (run, help, version or error) with either the options or an exact
 * error message, while CommandLineArguments writes options back in one canonical order; the first
 * test runs each case both ways to show the two agree. Further tables cover other accepted
 * spellings, each refusal with its message, and which of help, version or an error wins when
 * several appear. The last tests fix the usage and version texts, including that no usage line is
 * wider than 79 characters.
 */
#include "core/options/programoptions.h"

#include <QTest>

// Registers ProgramOptions so it can be a data column and be compared by QCOMPARE.
Q_DECLARE_METATYPE(ProgramOptions)

// Every field, so that a failed comparison shows what differs.
char* toString(const ProgramOptions& options) {
    // QCOMPARE finds this overload for ProgramOptions and prints its text for both sides when a
    // comparison fails.
    const RecordingRequest& request = options.request;
    const QString text =
        QStringLiteral("record=%1 noWindow=%2 scheduled=%3 minutes=%4 quality=%5 stereo=%6 "
                       "format=%7 input=%8 stream=%9 output=%10")
            .arg(options.record)
            .arg(options.noWindow)
            .arg(options.scheduled)
            .arg(request.minutes ? QString::number(*request.minutes, 'g', 17) : "-")
            .arg(request.quality ? QString::number(int(*request.quality)) : "-")
            .arg(request.channels ? QString::number(int(*request.channels)) : "-")
            .arg(request.format, request.input, request.stream, request.output);
    // qstrdup allocates with new[], and QTest releases the string with delete[] after printing it.
    return qstrdup(qPrintable(text));
}

class TestProgramOptions : public QObject {
    Q_OBJECT

  private slots:
    // Each row is the canonical form of its options: CommandLineArguments
    // gives it, and ParseCommandLine reads it back.
    void canonicalArgumentsReadBack_data() {
        QTest::addColumn<ProgramOptions>("options");
        QTest::addColumn<QStringList>("arguments");
        // Empty options give no words at all, and no words parse back to empty options.
        QTest::newRow("none") << ProgramOptions{} << QStringList{};
        QTest::newRow("record") << ProgramOptions{.record = true} << QStringList{"--record"};
        // Shows the fixed order of the canonical form: the flags, then --scheduled, then each
        // request part with its value as a separate word; a value with a space stays one word.
        QTest::newRow("every option")
            << ProgramOptions{.record = true,
                              .noWindow = true,
                              .request = {.minutes = 15,
                                          .quality = Quality::CD,
                                          .channels = Channels::Stereo,
                                          .format = "opus",
                                          .input = "monitor",
                                          .output = "/home/me/My Recordings"},
                              .scheduled = "morning-news.7"}
            << QStringList{"--record",   "--no-window", "--scheduled", "morning-news.7",
                           "--minutes",  "15",          "--quality",   "cd",
                           "--channels", "stereo",      "--format",    "opus",
                           "--input",    "monitor",     "--output",    "/home/me/My Recordings"};
        // Only the parts that are set are written, so a request with just quality and channels
        // gives four words after --record.
        QTest::newRow("telephone mono")
            << ProgramOptions{.record = true,
                              .request = {.quality = Quality::Telephone,
                                          .channels = Channels::Mono}}
            << QStringList{"--record", "--quality", "telephone", "--channels", "mono"};
        // Characters such as '&', '?' and a space pass through a stream value unchanged.
        QTest::newRow("radio station")
            << ProgramOptions{.record = true,
                              .request = {.minutes = 0.5,
                                          .quality = Quality::Radio,
                                          .stream = "http://radio.example/live?id=4&q=a b"}}
            << QStringList{"--record",
                           "--minutes",
                           "0.5",
                           "--quality",
                           "radio",
                           "--stream",
                           "http://radio.example/live?id=4&q=a b"};
        // Ten significant digits would read back as another number.
        QTest::newRow("a third of a minute")
            << ProgramOptions{.record = true, .request = {.minutes = 1.0 / 3}}
            << QStringList{"--record", "--minutes", "0.3333333333333333"};
        // The exponent form, which --minutes refuses, is never written.
        QTest::newRow("under a millisecond")
            << ProgramOptions{.record = true, .request = {.minutes = 0.00001}}
            << QStringList{"--record", "--minutes", "0.00001"};
        // 10080 minutes, one week, is the largest value accepted, and it is written without a
        // decimal point.
        QTest::newRow("a week") << ProgramOptions{.record = true, .request = {.minutes = 10080}}
                                << QStringList{"--record", "--minutes", "10080"};
        // The next word is the value, whatever it starts with.
        QTest::newRow("folder named like an option")
            << ProgramOptions{.record = true, .request = {.output = "--no-window"}}
            << QStringList{"--record", "--output", "--no-window"};
    }

    // Writes the options, compares the words, then parses those words and expects no error, a Run
    // action and the same options back.
    void canonicalArgumentsReadBack() {
        QFETCH(ProgramOptions, options);
        QFETCH(QStringList, arguments);
        QCOMPARE(CommandLineArguments(options), arguments);
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        QCOMPARE(parsed.error, QString());
        QCOMPARE(parsed.action, ParsedCommandLine::Action::Run);
        QCOMPARE(parsed.options, options);
    }

    // What the canonical form does not show: other spellings of the same.
    void otherFormsAreRead_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<ProgramOptions>("options");
        // Any option with a value also takes it after '=' in the same word.
        QTest::newRow("values after '='")
            << QStringList{"--record",        "--minutes=1.5",      "--quality=telephone",
                           "--channels=mono", "--format=wav",       "--input=alsa_input.usb",
                           "--output=/tmp/r", "--scheduled=evening"}
            << ProgramOptions{.record = true,
                              .request = {.minutes = 1.5,
                                          .quality = Quality::Telephone,
                                          .channels = Channels::Mono,
                                          .format = "wav",
                                          .input = "alsa_input.usb",
                                          .output = "/tmp/r"},
                              .scheduled = "evening"};
        // Only the first '=' separates the name, so any later one belongs to the value.
        QTest::newRow("'=' inside the value")
            << QStringList{"--record", "--stream=http://radio.example/?a=b"}
            << ProgramOptions{.record = true, .request = {.stream = "http://radio.example/?a=b"}};
        // Flags may come in any order.
        QTest::newRow("flags in another order") << QStringList{"--no-window", "--record"}
                                                << ProgramOptions{.record = true, .noWindow = true};
        QTest::newRow("decimals without a leading digit")
            << QStringList{"--record", "--minutes", ".25"}
            << ProgramOptions{.record = true, .request = {.minutes = 0.25}};
        // A repeated option replaces the earlier value, whether it is given as a separate word or
        // after '='.
        QTest::newRow("the last one wins")
            << QStringList{"--record",   "--minutes", "5",          "--quality",
                           "radio",      "--minutes", "7",          "--quality=cd",
                           "--channels", "stereo",    "--channels", "mono"}
            << ProgramOptions{
                   .record = true,
                   .request = {.minutes = 7, .quality = Quality::CD, .channels = Channels::Mono}};
        // "--" is consumed and ends the options; with nothing after it, the line is complete.
        QTest::newRow("'--' ends the options")
            << QStringList{"--record", "--"} << ProgramOptions{.record = true};
    }

    void otherFormsAreRead() {
        QFETCH(QStringList, arguments);
        QFETCH(ProgramOptions, options);
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        QCOMPARE(parsed.error, QString());
        QCOMPARE(parsed.action, ParsedCommandLine::Action::Run);
        QCOMPARE(parsed.options, options);
    }

    void wrongCommandLinesAreRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        // Every message starts with the program name and ends with "(see --help)", so each row
        // gives only the part in between.
        const auto row =
            [](const char* name, const QStringList& arguments, const QString& what) {
                QTest::newRow(name)
                    << arguments
                    << QStringLiteral("tandix-audio-recorder: %1 (see --help)").arg(what);
            };
        row("unknown option", {"--record", "--loud"}, "unknown option '--loud'");
        // No abbreviation is completed: "--rec" is as unknown as any other word.
        row("abbreviation", {"--rec"}, "unknown option '--rec'");
        row("unknown short option", {"-r"}, "unknown option '-r'");
        // An unknown option is echoed as written, value and all.
        row("unknown option with a value", {"--loud=yes"}, "unknown option '--loud=yes'");
        // Control characters are dropped from a word before it is echoed, so the newline and the
        // escape vanish from the message.
        row("control in an option", {"--lo\nud\x1b"}, "unknown option '--loud'");
        row("operand", {"--record", "song.wav"}, "unexpected argument 'song.wav'");
        // A lone "-" and an empty word count as arguments, not options.
        row("lone dash", {"-"}, "unexpected argument '-'");
        row("empty argument", {""}, "unexpected argument ''");
        // After "--", even a word shaped like an option is an argument.
        row("option after '--'", {"--record", "--", "--no-window"},
            "unexpected argument '--no-window'");
        row("missing value", {"--record", "--minutes"}, "--minutes needs a value");
        // A flag given a value is refused, and help is treated the same way.
        row("value to a flag", {"--record=yes"}, "--record takes no value, but was given 'yes'");
        row("value to help", {"--help=all"}, "--help takes no value, but was given 'all'");
        // Minutes accept only plain decimals with '.' as the point: letters, a comma, an exponent,
        // a leading blank and an empty value are all refused.
        row("minutes not a number", {"--record", "--minutes", "ten"},
            "--minutes 'ten' is not a number like 15 or 1.5");
        row("minutes with a comma", {"--record", "--minutes", "1,5"},
            "--minutes '1,5' is not a number like 15 or 1.5");
        row("minutes with an exponent", {"--record", "--minutes", "1e3"},
            "--minutes '1e3' is not a number like 15 or 1.5");
        row("minutes with a blank", {"--record", "--minutes", " 5"},
            "--minutes ' 5' is not a number like 15 or 1.5");
        row("minutes empty", {"--record", "--minutes="},
            "--minutes '' is not a number like 15 or 1.5");
        // The allowed range is more than 0 up to 10080: 0 and -5 fall below it, and 10080.5 lies
        // just above it.
        row("no minutes", {"--record", "--minutes", "0"},
            "--minutes '0' is out of range: it must be more than 0 and at most 10080, a week");
        row("negative minutes", {"--record", "--minutes=-5"},
            "--minutes '-5' is out of range: it must be more than 0 and at most 10080, a week");
        row("more than a week", {"--record", "--minutes", "10080.5"},
            "--minutes '10080.5' is out of range: it must be more than 0 and at most 10080, "
            "a week");
        // Quality, channels and format names are matched exactly, so capitals are refused, and
        // each message lists the allowed names in order.
        row("unknown quality", {"--record", "--quality", "high"},
            "--quality 'high' is not one of telephone, radio, cd");
        row("quality in capitals", {"--record", "--quality", "CD"},
            "--quality 'CD' is not one of telephone, radio, cd");
        row("unknown channels", {"--record", "--channels", "5.1"},
            "--channels '5.1' is not one of mono, mono16, stereo");
        row("unknown format", {"--record", "--format", "aac"},
            "--format 'aac' is not one of wav, flac, opus, vorbis, mp3");
        row("format in capitals", {"--record", "--format", "FLAC"},
            "--format 'FLAC' is not one of wav, flac, opus, vorbis, mp3");
        // Input, stream and output may not be empty or hold a control character, and the echoed
        // value is shown with that character removed.
        row("empty input", {"--record", "--input="}, "--input '' is empty");
        row("control in the input", {"--record", "--input", "mic\t2"},
            "--input 'mic2' holds a control character");
        row("empty stream", {"--record", "--stream", ""}, "--stream '' is empty");
        row("line break in the stream", {"--record", "--stream", "http://a/\r\nX: y"},
            "--stream 'http://a/X: y' holds a control character");
        row("empty output", {"--record", "--output="}, "--output '' is empty");
        row("line break in output", {"--record", "--output", "/tmp/a\nb"},
            "--output '/tmp/ab' holds a control character");
        // Scheduled names may use only letters, digits, '_', '.' and '-' and may not start with
        // '.': the empty name, ".hidden", "a/b", "a b", ".." and a name with an accented letter
        // are all refused.
        for (const QString name : {"", ".hidden", "a/b", "a b", "..", "news\u00e9"}) {
            row(qPrintable("scheduled name '" + name + "'"), {"--record", "--scheduled", name},
                "--scheduled '" + name +
                    "' must be letters, digits, '_', '.' and '-', not starting with '.'");
        }
        // A recording comes either from an input or from a stream, not both.
        row("input and stream", {"--record", "--input", "monitor", "--stream", "http://a/"},
            "--input and --stream cannot be used together");
        // Recording options need --record somewhere on the line; the message names the first
        // option that needed it, so --no-window is named rather than --input.
        row("recording option without --record", {"--minutes", "15"}, "--minutes needs --record");
        row("the first without --record is named", {"--no-window", "--input", "monitor"},
            "--no-window needs --record");
        row("scheduled without --record", {"--scheduled", "news"}, "--scheduled needs --record");
    }

    void wrongCommandLinesAreRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        // Each refused line gives the Error action with exactly the expected text.
        QCOMPARE(parsed.action, ParsedCommandLine::Action::Error);
        QCOMPARE(parsed.error, error);
    }

    void firstOfHelpVersionOrErrorDecides_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<ParsedCommandLine::Action>("action");
        using Action = ParsedCommandLine::Action;
        QTest::newRow("--help") << QStringList{"--help"} << Action::Help;
        QTest::newRow("-h") << QStringList{"-h"} << Action::Help;
        QTest::newRow("--version") << QStringList{"--version"} << Action::Version;
        QTest::newRow("-V") << QStringList{"-V"} << Action::Version;
        // Help after valid options still wins over running.
        QTest::newRow("help after options")
            << QStringList{"--record", "--minutes", "5", "--help"} << Action::Help;
        // The first of help, version or an error decides: -h before an unknown option gives help,
        // the reverse order gives an error, and a bad value counts as an error when it comes
        // first.
        QTest::newRow("help before an error") << QStringList{"-h", "--loud"} << Action::Help;
        QTest::newRow("error before help") << QStringList{"--loud", "-h"} << Action::Error;
        QTest::newRow("bad value before help")
            << QStringList{"--record", "--minutes", "0", "--help"} << Action::Error;
        // Version before help gives version.
        QTest::newRow("version before help") << QStringList{"-V", "--help"} << Action::Version;
        // Missing --record is known only at the end of the line.
        QTest::newRow("version without --record")
            << QStringList{"--minutes", "5", "--version"} << Action::Version;
        // "--help" as the value of --output is a folder name, so the line simply runs.
        QTest::newRow("help as a value")
            << QStringList{"--record", "--output", "--help"} << Action::Run;
    }

    void firstOfHelpVersionOrErrorDecides() {
        QFETCH(QStringList, arguments);
        QFETCH(ParsedCommandLine::Action, action);
        QCOMPARE(ParseCommandLine(arguments).action, action);
    }

    void usageNamesEveryOption_data() {
        QTest::addColumn<QString>("option");
        for (const char* option :
             {"--record", "--minutes N", "--quality QUALITY", "--channels CHANNELS",
              "--format FORMAT", "--input NAME", "--stream URL", "--output DIR", "--no-window",
              "--scheduled NAME", "-h, --help", "-V, --version"})
            QTest::newRow(option) << QString::fromLatin1(option);
    }

    void usageNamesEveryOption() {
        QFETCH(QString, option);
        // Each option must start a line after two spaces and be followed by a space, so a mention
        // inside a description or a longer option name does not count.
        QVERIFY(UsageText().contains(QStringLiteral("\n  ") + option + QLatin1Char(' ')));
    }

    // The formats come from the one list of formats, in its order.
    void usageNamesEveryFormat() {
        // The formats must appear in the same order as in the refusal message, with the
        // description wrapped onto an indented second line.
        QVERIFY(UsageText().contains(
            QStringLiteral("\n  --format FORMAT      wav, flac, opus, vorbis or mp3, at the level "
                           "the\n                         settings give that format\n")));
    }

    void usageFitsATerminal() {
        const QString usage = UsageText();
        // The text must start with the usage line and end with a newline.
        QVERIFY(usage.startsWith(QStringLiteral("Usage: tandix-audio-recorder [OPTION]...\n")));
        QVERIFY(usage.endsWith(QLatin1Char('\n')));
        // Splitting on '\n' leaves an empty last piece after the final newline, which also passes
        // the width check.
        for (const QString& line : usage.split(QLatin1Char('\n')))
            QVERIFY2(line.size() <= 79, qPrintable(line));
    }

    void version() {
        // The exact version line, trailing newline included.
        QCOMPARE(VersionText(),
                 QStringLiteral("tandix-audio-recorder (Tandix Audio Recorder) 6.0\n"));
    }
};

QTEST_GUILESS_MAIN(TestProgramOptions)
#include "tst_programoptions.moc"
