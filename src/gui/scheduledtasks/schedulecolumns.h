#pragma once

#include "core/schedules/scheduleresults.h"
#include "gui/scheduledtasks/schedulechoices.h"
#include "platform/taskscheduler.h"

#include <optional>

// What the Scheduled Tasks window's list shows of a scheduled recording.

// "Mon 21 Dec 08:00"; "off" when disabled; "none" when it starts no more.
QString NextStartText(const TaskScheduler::Entry& entry, const QDateTime& now);
// "15 min"; empty for a timer that records with the main window's settings.
QString LengthText(const ScheduledRecording& recording);
// The label of the source among `sources` that it records, else what
// UnlistedSourceText says.
QString SourceText(const ScheduledRecording& recording, const QList<ScheduleSource>& sources);
// A source that is not offered (any more): "the default input", "what the
// computer plays", the source's name, or the station's address, shortened
// in the middle when long.
QString UnlistedSourceText(const RecordingRequest& request);
// "Tue 15 Dec 08:15: <what happened>"; empty when it has not run yet.
QString ResultText(const std::optional<ScheduleResult>& result);
