#pragma once

#include "core/options/recordingrequest.h"
#include "schedule.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// One scheduled recording: when it starts, whether it wakes the computer for
// it, and what it records. Kept as a systemd user timer and the service it
// starts, which runs the program with the request as its command line.
struct ScheduledRecording {
    Schedule schedule;
    bool wake = false; // wakes the computer from sleep for it
    // Unset for a timer that an older version wrote: it starts the program
    // without options, which records with the main window's settings.
    std::optional<RecordingRequest> request;

    bool operator==(const ScheduledRecording&) const = default;
};

// The timer unit: the schedule, catching up after the computer was off or
// asleep, and waking it when asked.
QString TimerUnitText(const ScheduledRecording& recording, const QString& serviceName);
// The service unit: runs `executable` for the timer `name`, with its request
// as the command line, in the given environment.
QString ServiceUnitText(const QString& executable, const QString& name,
                        const ScheduledRecording& recording,
                        const QMap<QString, QString>& environment);
// Read back from the two units, also those that older versions wrote; unset
// when the timer's schedule cannot be read.
std::optional<ScheduledRecording> ScheduledRecordingFromUnits(const QString& timerText,
                                                              const QString& serviceText);
