/*
 * Turns a scheduled recording and its scheduler entry into the short texts of the Scheduled Tasks
 * list's columns. Dates go through the C locale, so day and month names stay in English whatever
 * the system language is. SourceText prefers the label of an offered source and falls back on
 * UnlistedSourceText, which the editor also uses to name a source it no longer offers.
 */
#include "schedulecolumns.h"

#include "core/schedules/scheduleslot.h"
#include "core/streams/streamaddress.h"

#include <QLocale>

namespace {

// Long enough for a station's host and the end of its path, short enough to
// leave room in the list for the last result.
constexpr int kLongestAddress = 40;

} // namespace

QString NextStartText(const TaskScheduler::Entry& entry, const QDateTime& now) {
    if (!entry.enabled)
        return QStringLiteral("off");
    // NextStart is asked only for enabled entries; an empty optional, shown as "none", means no
    // start remains after `now`.
    const std::optional<QDateTime> next = NextStart(entry.recording.schedule, now);
    return next ? QLocale::c().toString(*next, QStringLiteral("ddd d MMM HH:mm"))
                : QStringLiteral("none");
}

QString LengthText(const ScheduledRecording& recording) {
    if (!recording.request || !recording.request->minutes)
        return QString();
    // FloatingPointShortest prints 15.0 as "15" and 7.5 as "7.5", so whole lengths show no
    // decimals.
    return QLocale::c().toString(*recording.request->minutes, 'f', QLocale::FloatingPointShortest) +
           QStringLiteral(" min");
}

QString SourceText(const ScheduledRecording& recording, const QList<ScheduleSource>& sources) {
    if (!recording.request)
        return QStringLiteral("uses the main window's settings");
    const RecordingRequest& request = *recording.request;
    // The first offered source whose input and stream both match wins.
    for (const ScheduleSource& source : sources)
        if (source.input == request.input && source.stream == request.stream)
            return source.label;
    return UnlistedSourceText(request);
}

QString UnlistedSourceText(const RecordingRequest& request) {
    // A stream is checked before the input, so a station shows its address, passed through
    // ElidedForDisplay with kLongestAddress as the limit.
    if (!request.stream.isEmpty())
        return ElidedForDisplay(request.stream, kLongestAddress);
    if (request.input.isEmpty())
        return QStringLiteral("the input chosen in Tools > Recording Input");
    if (request.input == kDefaultInput)
        return QStringLiteral("the default input");
    if (request.input == kMonitorInput)
        return QStringLiteral("what the computer plays");
    return request.input;
}

QString ResultText(const std::optional<ScheduleResult>& result) {
    if (!result)
        return QString();
    return QLocale::c().toString(result->when, QStringLiteral("ddd d MMM HH:mm")) +
           QStringLiteral(": ") + result->text;
}
