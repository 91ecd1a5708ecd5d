#pragma once

#include "core/schedules/scheduledrecording.h"

#include <QList>
#include <QString>

// The system's scheduler of the program's unattended recordings.
class TaskScheduler {
  public:
    struct Entry {
        QString name; // the scheduler's own name for it
        ScheduledRecording recording;
        bool enabled = true;
    };

    virtual ~TaskScheduler() = default;
    // False, with the reason, when schedules cannot be made or changed.
    virtual bool Available(QString* reason) = 0;
    virtual QList<Entry> List() = 0;
    // Each gives a reason when refused or when it cannot be done; empty on
    // success.
    virtual QString Add(const ScheduledRecording& recording) = 0;
    virtual QString Change(const QString& name, const ScheduledRecording& recording) = 0;
    virtual QString SetEnabled(const QString& name, bool enabled) = 0;
    virtual QString Remove(const QString& name) = 0;
};
