#pragma once

#include "core/schedules/schedule.h"

#include <QList>
#include <QString>

// The system's scheduler of the program's unattended starts.
class TaskScheduler {
  public:
    struct Entry {
        QString name; // the scheduler's own name for it
        Schedule schedule;
    };

    virtual ~TaskScheduler() = default;
    // False, with the reason, when schedules cannot be made or changed.
    virtual bool Available(QString* reason) = 0;
    virtual QList<Entry> List() = 0;
    // A reason when the schedule is refused or cannot be made; empty on success.
    virtual QString Add(const Schedule& schedule) = 0;
    virtual QString Remove(const QString& name) = 0;
};
