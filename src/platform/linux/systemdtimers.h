#pragma once

#include "platform/taskscheduler.h"

#include <QMap>
#include <QStringList>

#include <functional>

// Scheduled starts as systemd user timers: for each, a timer unit and the
// service it starts, in the user's unit folder, loaded with daemon-reload
// and enabled.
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
    QString Add(const Schedule& schedule) override;
    QString Remove(const QString& name) override;

    // The real runner: QProcess, waiting a few seconds at most.
    static int RunProgram(const QString& program, const QStringList& arguments, QString* output);
    // The user's unit folder and the environment worth passing on.
    static QString UserUnitFolder();
    static QMap<QString, QString> DesktopEnvironment();

  private:
    int Systemctl(const QStringList& arguments, QString* output = nullptr);
    QString UnitPath(const QString& unit) const;

    QString unitFolder_;
    QString executable_;
    QMap<QString, QString> environment_;
    Runner run_;
};
