#pragma once

#include "platform/taskscheduler.h"

#include <QMap>
#include <QStringList>

#include <functional>

// Scheduled recordings as systemd user timers: for each, a timer unit and
// the service it starts (the program with the recording's command line), in the user's unit folder,
// loaded with daemon-reload and enabled.
class SystemdTimers : public TaskScheduler {
  public:
    // Runs a program with its arguments; its exit code, with its output.
    using Runner =
        std::function<int(const QString& program, const QStringList& arguments, QString* output)>;

    // `unitFolder`: ~/.config/systemd/user; `executable`: the program that
    // the timers start; `environment`: what the program needs to find the
    // desktop and the sound server when systemd starts it.
    SystemdTimers(QString unitFolder, QString executable, QMap<QString, QString> environment,
                  Runner run);

    bool Available(QString* reason) override;
    QList<Entry> List() override;
    QString Add(const ScheduledRecording& recording) override;
    QString Change(const QString& name, const ScheduledRecording& recording) override;
    QString SetEnabled(const QString& name, bool enabled) override;
    QString Remove(const QString& name) override;
    // The scheduled recording of that name, read from its units.
    std::optional<ScheduledRecording> Find(const QString& name) const;

    // The real runner: QProcess, waiting a few seconds at most.
    static int RunProgram(const QString& program, const QStringList& arguments, QString* output);
    // The user's unit folder and the environment worth passing on.
    static QString UserUnitFolder();
    static QMap<QString, QString> DesktopEnvironment();

  private:
    int Systemctl(const QStringList& arguments, QString* output = nullptr);
    QString UnitPath(const QString& unit) const;
    // Why systemd would not take the schedule; empty when it would.
    QString Refusal(const ScheduledRecording& recording);
    bool WriteUnits(const QString& name, const ScheduledRecording& recording);

    QString unitFolder_;
    QString executable_;
    QMap<QString, QString> environment_;
    Runner run_;
};
