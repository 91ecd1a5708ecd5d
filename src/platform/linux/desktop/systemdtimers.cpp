/*
 * Keeps scheduled recordings as pairs of systemd user units, a timer and the service it starts, in
 * the unit folder given at construction, and drives `systemctl --user` and `systemd-analyze` only
 * through the Runner it was given, for which RunProgram is the real one. List and Find read the
 * unit files back; List takes a timer's enabled state from its link under timers.target.wants
 * instead of asking systemd. Each changing call first checks that the user manager answers (Add
 * and Change also go through Refusal), then writes the units with QSaveFile, runs daemon-reload,
 * and only then enables or restarts the timer. Every call reports a failure as text for the user,
 * and an empty string means success.
 */
#include "systemdtimers.h"

#include "core/options/programoptions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Every unit name starts with this, and List only matches timers against it, so the user's other
// units in the same folder are never read or touched.
const QString kPrefix = QStringLiteral("tandix-recording-");
// RunProgram kills a program that takes longer than this, so a hanging systemctl cannot stall the
// caller indefinitely.
constexpr int kRunTimeoutMs = 10000;

// QSaveFile only replaces the target on commit, so a failed or short write leaves the previous
// unit file as it was; cancelWriting drops the partial copy.
bool WriteText(const QString& path, const QString& text) {
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A missing or unreadable file gives an empty string, and at most 1 MiB is read, so a huge file
// cannot fill memory.
QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(1024 * 1024)) : QString();
}

} // namespace

SystemdTimers::SystemdTimers(QString unitFolder, QString executable,
                             QMap<QString, QString> environment, Runner run)
    : unitFolder_(std::move(unitFolder)), executable_(std::move(executable)),
      environment_(std::move(environment)), run_(std::move(run)) {
}

// The Runner always writes through its output pointer (RunProgram dereferences it), so a caller
// that passes none gets a local string to absorb it.
int SystemdTimers::Systemctl(const QStringList& arguments, QString* output) {
    QString ignored;
    return run_(QStringLiteral("systemctl"), QStringList{QStringLiteral("--user")} + arguments,
                output ? output : &ignored);
}

QString SystemdTimers::UnitPath(const QString& unit) const {
    return QDir(unitFolder_).filePath(unit);
}

// `show-environment` only queries the user manager, so it succeeds exactly when `systemctl --user`
// can reach one. `reason` is written on failure and must not be null. Only the first line of the
// output is quoted, to keep the message short.
bool SystemdTimers::Available(QString* reason) {
    QString output;
    if (Systemctl({QStringLiteral("show-environment")}, &output) == 0)
        return true;
    *reason =
        QStringLiteral(
            "The systemd user manager is not running for you (%1), so scheduled recordings cannot "
            "be made or changed here.")
            .arg(output.trimmed().isEmpty() ? QStringLiteral("systemctl --user gives no answer")
                                            : output.trimmed().section(QLatin1Char('\n'), 0, 0));
    return false;
}

// QDir::Name sorts the entries, and because names carry the creation stamp, the list roughly
// follows the order in which the schedules were added.
QList<TaskScheduler::Entry> SystemdTimers::List() {
    QList<Entry> entries;
    const QStringList timers =
        QDir(unitFolder_).entryList({kPrefix + QStringLiteral("*.timer")}, QDir::Files, QDir::Name);
    for (const QString& timer : timers) {
        // For example, "tandix-recording-X.timer" loses its six-character suffix and becomes the
        // unit name "tandix-recording-X", which Change, SetEnabled and Remove expect.
        const QString name = timer.chopped(int(qstrlen(".timer")));
        const std::optional<ScheduledRecording> recording = ScheduledRecordingFromUnits(
            ReadText(UnitPath(timer)), ReadText(UnitPath(name + QStringLiteral(".service"))));
        // A timer whose units do not read back as a recording is left out of the list without any
        // error.
        if (!recording)
            continue;
        // `systemctl enable` links the timer here: no need to ask systemd.
        const bool enabled =
            QFileInfo::exists(UnitPath(QStringLiteral("timers.target.wants/") + timer));
        entries.append({name, *recording, enabled});
    }
    return entries;
}

std::optional<ScheduledRecording> SystemdTimers::Find(const QString& name) const {
    return ScheduledRecordingFromUnits(ReadText(UnitPath(name + QStringLiteral(".timer"))),
                                       ReadText(UnitPath(name + QStringLiteral(".service"))));
}

// The checks run in order from the cheapest and most general: the user manager, then the
// recording's command line, then the calendar expression.
QString SystemdTimers::Refusal(const ScheduledRecording& recording) {
    QString reason;
    if (!Available(&reason))
        return reason;
    // The service runs the program with this command line: it must read it.
    if (recording.request) {
        ProgramOptions options;
        options.record = true;
        options.request = *recording.request;
        // The command line the service will run is built and parsed back here. A request the
        // parser rejects would otherwise only fail later, at every scheduled start.
        const ParsedCommandLine parsed = ParseCommandLine(CommandLineArguments(options));
        if (parsed.action == ParsedCommandLine::Action::Error)
            return parsed.error;
    }
    const QString expression = CalendarExpression(recording.schedule);
    // systemd-analyze tells whether systemd reads the expression as meant.
    QString check;
    const int checked =
        run_(QStringLiteral("systemd-analyze"), {QStringLiteral("calendar"), expression}, &check);
    // -2 means RunProgram found no systemd-analyze, so the check is skipped instead of refusing; a
    // timeout (-1) or any other nonzero exit refuses.
    if (checked != 0 && checked != -2)
        return QStringLiteral("systemd does not accept the time \"%1\": %2")
            .arg(expression, check.trimmed());
    return QString();
}

// The service is written first, and `&&` stops at the first failure, so a timer is never written
// without its service; if only the timer fails, the service is left for the caller to remove.
bool SystemdTimers::WriteUnits(const QString& name, const ScheduledRecording& recording) {
    const QString service = name + QStringLiteral(".service");
    return WriteText(UnitPath(service),
                     ServiceUnitText(executable_, name, recording, environment_)) &&
           WriteText(UnitPath(name + QStringLiteral(".timer")), TimerUnitText(recording, service));
}

QString SystemdTimers::Add(const ScheduledRecording& recording) {
    if (const QString refusal = Refusal(recording); !refusal.isEmpty())
        return refusal;
    if (!QDir().mkpath(unitFolder_))
        return QStringLiteral("The folder \"%1\" cannot be made.").arg(unitFolder_);
    // The name comes from local time down to the second.
    const QString stamp =
        kPrefix + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stamp;
    // If a timer with that name already exists, "-2", "-3", … is appended until a name is free, so
    // two schedules added in the same second still get distinct names.
    for (int n = 2; QFile::exists(UnitPath(name + QStringLiteral(".timer"))); ++n)
        name = stamp + QLatin1Char('-') + QString::number(n);

    const QString timer = name + QStringLiteral(".timer");
    if (!WriteUnits(name, recording)) {
        QFile::remove(UnitPath(timer));
        QFile::remove(UnitPath(name + QStringLiteral(".service")));
        return QStringLiteral("The schedule cannot be written in \"%1\".").arg(unitFolder_);
    }
    QString output;
    // daemon-reload must come first so that systemd sees the new files. `enable --now` then both
    // links the timer into timers.target.wants and starts it. `output` holds whichever command
    // failed.
    if (Systemctl({QStringLiteral("daemon-reload")}, &output) != 0 ||
        Systemctl({QStringLiteral("enable"), QStringLiteral("--now"), timer}, &output) != 0) {
        // On failure both files go, and a second reload makes systemd forget them, so no
        // half-added schedule remains.
        QFile::remove(UnitPath(timer));
        QFile::remove(UnitPath(name + QStringLiteral(".service")));
        Systemctl({QStringLiteral("daemon-reload")});
        return QStringLiteral("systemd did not take the schedule: %1").arg(output.trimmed());
    }
    return QString();
}

// The units are written over; an enabled timer is started again so that it
// counts from its new time.
QString SystemdTimers::Change(const QString& name, const ScheduledRecording& recording) {
    if (const QString refusal = Refusal(recording); !refusal.isEmpty())
        return refusal;
    const QString timer = name + QStringLiteral(".timer");
    // A schedule removed in the meantime is reported as gone instead of being created again under
    // its old name.
    if (!QFile::exists(UnitPath(timer)))
        return QStringLiteral("The schedule \"%1\" is gone.").arg(UnitPath(timer));
    if (!WriteUnits(name, recording))
        return QStringLiteral("The schedule cannot be written in \"%1\".").arg(unitFolder_);
    QString output;
    if (Systemctl({QStringLiteral("daemon-reload")}, &output) != 0)
        return QStringLiteral("systemd did not take the change: %1").arg(output.trimmed());
    // Only an enabled timer, one with its wants link, is restarted; a disabled one stays stopped
    // after the change.
    if (QFileInfo::exists(UnitPath(QStringLiteral("timers.target.wants/") + timer)) &&
        Systemctl({QStringLiteral("restart"), timer}, &output) != 0)
        return QStringLiteral("systemd did not take the change: %1").arg(output.trimmed());
    return QString();
}

// `--now` starts or stops the timer together with creating or removing its link. Whether the unit
// exists is left for systemctl to report.
QString SystemdTimers::SetEnabled(const QString& name, bool enabled) {
    QString reason;
    if (!Available(&reason))
        return reason;
    QString output;
    if (Systemctl({enabled ? QStringLiteral("enable") : QStringLiteral("disable"),
                   QStringLiteral("--now"), name + QStringLiteral(".timer")},
                  &output) != 0)
        return QStringLiteral("systemd did not %1 the schedule: %2")
            .arg(enabled ? QStringLiteral("enable") : QStringLiteral("disable"), output.trimmed());
    return QString();
}

// The result of disable is ignored, and success depends only on removing the timer file; a
// leftover service file is not reported. The final reload drops the units from systemd.
QString SystemdTimers::Remove(const QString& name) {
    QString reason;
    if (!Available(&reason))
        return reason;
    const QString timer = name + QStringLiteral(".timer");
    Systemctl({QStringLiteral("disable"), QStringLiteral("--now"), timer});
    const bool removed = QFile::remove(UnitPath(timer));
    QFile::remove(UnitPath(name + QStringLiteral(".service")));
    Systemctl({QStringLiteral("daemon-reload")});
    return removed ? QString()
                   : QStringLiteral("The schedule \"%1\" cannot be removed.").arg(UnitPath(timer));
}

// -2: the program is not installed.
int SystemdTimers::RunProgram(const QString& program, const QStringList& arguments,
                              QString* output) {
    // Checked before starting, so "not installed" (-2) can be told apart from a failure while
    // running (-1).
    if (QStandardPaths::findExecutable(program).isEmpty())
        return -2;
    QProcess process;
    // Merged channels put error text into `output`, which the callers quote in their messages.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A program that does not finish in time is killed and waited for, so no process is left
    // running behind the call.
    if (!process.waitForFinished(kRunTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        *output = QStringLiteral("%1 did not answer").arg(program);
        return -1;
    }
    *output = QString::fromLocal8Bit(process.readAll());
    // A crash gives -1 instead of an exit code, which would not mean anything in that case.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// This is the user unit folder under the generic config location, normally ~/.config/systemd/user.
QString SystemdTimers::UserUnitFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("systemd/user"));
}

// A scheduled start finds the desktop it was scheduled from; without one it
// still records, in a window nobody sees.
QMap<QString, QString> SystemdTimers::DesktopEnvironment() {
    QMap<QString, QString> environment;
    const QProcessEnvironment current = QProcessEnvironment::systemEnvironment();
    // Only these four variables are copied, and only when they are set here, so the unit never
    // sets an empty value.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "PULSE_SERVER"}) {
        if (current.contains(QLatin1String(name)))
            environment.insert(QLatin1String(name), current.value(QLatin1String(name)));
    }
    // Qt tries the platforms in the order listed and takes the first one that loads.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland;xcb;offscreen"));
    return environment;
}
