#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// How a scheduled recording's last run ended.
struct ScheduleResult {
    QDateTime when;
    bool recorded = false;
    // "Recorded 15:00 of <source> → <file>", or why not.
    QString text;

    bool operator==(const ScheduleResult&) const = default;
};

// Each scheduled recording's last result, one small file per schedule in
// the program's data folder, where the Scheduled Tasks window reads it.
class ScheduleResults {
  public:
    explicit ScheduleResults(QString folder);

    // False when it cannot be written.
    bool Write(const QString& name, const ScheduleResult& result) const;
    std::optional<ScheduleResult> Read(const QString& name) const;
    void Remove(const QString& name) const;

  private:
    QString folder_;
};
