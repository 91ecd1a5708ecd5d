#pragma once

#include "programoptions.h"

#include "core/schedules/schedule.h"
#include "core/settings/recordingsettings.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Recorder;
class ScheduleResults;

// What a run started with --record works with besides the recorder.
struct CommandLineRunPorts {
    // A desktop notification, or a line on stderr without a desktop.
    std::function<void(const QString& summary, const QString& body, bool failure)> notify;
    // The schedule of the scheduled recording of that name, if it has one.
    std::function<std::optional<Schedule>(const QString& name)> scheduleOf;
    // Where scheduled runs leave their results; null: nowhere.
    const ScheduleResults* results = nullptr;
    std::function<QDateTime()> now;
    // Whether the audio server has an input of that name.
    std::function<bool(const QString& input)> inputExists;
    // Makes the folder a recording goes to; false when it cannot.
    std::function<bool(const QString& folder)> makeFolder;
};

// One recording that the command line asks for, from start to its result:
// the options over the settings (which are never written), a scheduled
// slot's rest when the start comes late, and at the end a notification and,
// for a scheduled recording, its last result.
class CommandLineRun : public QObject {
    Q_OBJECT

  public:
    CommandLineRun(Recorder& recorder, CommandLineRunPorts ports, QObject* parent = nullptr);

    // Starts recording at once; a run that cannot record, or whose slot has
    // ended, finishes with its result.
    void Start(const ProgramOptions& options, const RecordingSettings& settings);
    bool done() const { return done_; }
    int status() const { return status_; }

  signals:
    // The run is over: 0 when it recorded or had nothing to do, 1 when it failed.
    void finished(int status);

  private:
    void Finish(bool recorded, const QString& text, int status);
    void RecorderFinished();
    QString SourceDescription() const;

    Recorder& recorder_;
    CommandLineRunPorts ports_;
    ProgramOptions options_;
    QString input_;       // the input recorded
    QString failure_;     // the last failure the recorder told
    QString lastMessage_; // the last thing it told
    QString savedPath_;
    qint64 recordedMs_ = 0;
    bool started_ = false;
    bool done_ = false;
    int status_ = 0;
};

// The audio server's name for what the computer plays: the monitor of the
// default output.
inline const QString kDefaultMonitorSource = QStringLiteral("@DEFAULT_MONITOR@");
