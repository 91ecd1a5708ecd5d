#include "scheduledrecording.h"

#include "core/options/programoptions.h"

#include <QRegularExpression>

namespace {

// A word of a unit file's command line, quoted so that systemd passes it on
// as it is: neither its specifiers (%) nor its variables ($) are expanded.
QString SystemdQuoted(QString text) {
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    text.replace(QLatin1Char('%'), QLatin1String("%%"));
    text.replace(QLatin1Char('$'), QLatin1String("$$"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The words of a command line as systemd reads it: blanks separate them,
// quotes keep them together, a backslash escapes the next character.
QStringList SystemdWords(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!quote.isNull() && c == quote) {
            quote = QChar();
        } else if (quote.isNull() && (c == QLatin1Char('"') || c == QLatin1Char('\''))) {
            quote = c;
            inWord = true;
        } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else if ((c == QLatin1Char('%') || c == QLatin1Char('$')) && i + 1 < line.size() &&
                   line[i + 1] == c) {
            word += c;
            ++i;
            inWord = true;
        } else if (quote.isNull() && c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

QString UnitValue(const QString& text, const QString& key) {
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(key),
                                  QRegularExpression::MultilineOption);
    return line.match(text).captured(1).trimmed();
}

} // namespace

// A start missed while the computer was off or asleep comes at once when it
// is back (Persistent), and a start comes within a second of its time, so
// that the slot's length counts from when it was meant to begin.
QString TimerUnitText(const ScheduledRecording& recording, const QString& serviceName) {
    return QStringLiteral("[Unit]\n"
                          "Description=Tandix Audio Recorder: scheduled recording, %1\n"
                          "\n"
                          "[Timer]\n"
                          "OnCalendar=%2\n"
                          "Persistent=true\n"
                          "AccuracySec=1s\n"
                          "WakeSystem=%3\n"
                          "Unit=%4\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=timers.target\n")
        .arg(DescribeSchedule(recording.schedule), CalendarExpression(recording.schedule),
             recording.wake ? QStringLiteral("true") : QStringLiteral("false"), serviceName);
}

QString ServiceUnitText(const QString& executable, const QString& name,
                        const ScheduledRecording& recording,
                        const QMap<QString, QString>& environment) {
    QString text = QStringLiteral("[Unit]\n"
                                  "Description=Tandix Audio Recorder: scheduled recording\n"
                                  "\n"
                                  "[Service]\n"
                                  "Type=simple\n");
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        text += QStringLiteral("Environment=") +
                SystemdQuoted(it.key() + QLatin1Char('=') + it.value()) + QLatin1Char('\n');
    QStringList words{executable};
    if (recording.request) {
        ProgramOptions options;
        options.record = true;
        options.noWindow = true;
        options.scheduled = name;
        options.request = *recording.request;
        words << CommandLineArguments(options);
    }
    QStringList quoted;
    for (const QString& word : words)
        quoted << SystemdQuoted(word);
    text += QStringLiteral("ExecStart=") + quoted.join(QLatin1Char(' ')) + QLatin1Char('\n');
    return text;
}

std::optional<ScheduledRecording> ScheduledRecordingFromUnits(const QString& timerText,
                                                              const QString& serviceText) {
    const std::optional<Schedule> schedule =
        ScheduleFromCalendar(UnitValue(timerText, QStringLiteral("OnCalendar")));
    if (!schedule)
        return std::nullopt;
    ScheduledRecording recording;
    recording.schedule = *schedule;
    const QString wake = UnitValue(timerText, QStringLiteral("WakeSystem")).toLower();
    recording.wake = wake == QLatin1String("true") || wake == QLatin1String("yes") ||
                     wake == QLatin1String("1") || wake == QLatin1String("on");
    // Older versions start the program without options: it records with the
    // main window's settings. So does a command line that is not the
    // program's own.
    const QStringList words = SystemdWords(UnitValue(serviceText, QStringLiteral("ExecStart")));
    if (words.size() > 1) {
        const ParsedCommandLine parsed = ParseCommandLine(words.mid(1));
        if (parsed.action == ParsedCommandLine::Action::Run && parsed.options.record)
            recording.request = parsed.options.request;
    }
    return recording;
}
