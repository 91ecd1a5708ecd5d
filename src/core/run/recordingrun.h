#pragma once

#include "core/encoder/encoderjob.h"
#include "core/files/programfolders.h"
#include "core/schedules/schedule.h"
#include "runplan.h"
#include "runrequest.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ProgramRunner;
class Recorder;
class RecordingSetup;
class ScheduleResults;

// What a run works with besides the recorder and the setup.
struct RunPorts {
    // The MP3 encoder is started through it, from the program's folders.
    ProgramRunner& programRunner;
    ProgramFolders folders;
    // Whether the audio server has an input of that name.
    std::function<bool(const QString& input)> inputExists;
    // Makes the folder a recording goes to; false when it cannot.
    std::function<bool(const QString& folder)> makeFolder;
    // A desktop notification, or a line on stderr without a desktop: how a
    // command-line run tells its result.
    std::function<void(const QString& summary, const QString& body, bool failure)> notify;
    // The schedule of the scheduled recording of that name, if it has one.
    std::function<std::optional<Schedule>(const QString& name)> scheduleOf;
    // Where scheduled runs leave their results; null: nowhere.
    const ScheduleResults* results = nullptr;
    std::function<QDateTime()> now;
};

// Starts every recording, whoever asks (the window, the settings at start-up,
// the command line, a schedule): plans it from the setup and the request,
// drives the recorder, converts the saved WAV to MP3 when the setup asks,
// and ends an unattended run once its recording is saved and converted. A
// command-line run's result is told once, and a scheduled run's kept.
class RecordingRun : public QObject {
    Q_OBJECT

  public:
    RecordingRun(Recorder& recorder, RecordingSetup& setup, RunPorts ports,
                 QObject* parent = nullptr);

    // False when the recording did not start; what went wrong is told. A
    // command-line run that cannot record, or whose slot has ended, ends
    // with its result.
    bool Start(const RunRequest& request);

    // Whether nobody may be there to click a message away: a command-line
    // run, or a run that "Start recording when Audio Recorder opens" began
    // or will end, while the box stays ticked.
    bool Unattended() const;
    // A command-line run was started: the program ends with it.
    bool commandLine() const { return commandLine_; }
    // The last start's word on a chosen input that has gone; empty if none.
    const QString& inputNotice() const { return inputNotice_; }
    bool converting() const { return encoderJob_.running(); }
    const EncoderJob& encoderJob() const { return encoderJob_; }
    // A command-line run has ended, with this status.
    bool done() const { return done_; }
    int status() const { return status_; }

  signals:
    // The chosen input is gone and the default records (inputNotice()).
    void inputFallback(const QString& text);
    // A saved recording's MP3 conversion is over.
    void converted(const EncoderJob::Result& result);
    // An unattended run is over, its recording saved and converted: the
    // program ends. 0 when it recorded or had nothing to do, 1 when it failed.
    void ended(int status);

  private:
    bool StartCommandLine(const RunRequest& request, RunPlan plan);
    bool SlotAllows(const QString& scheduled, std::optional<double>& minutes);
    void Apply(const RunPlan& plan);
    void FollowSetup();
    void Saved(const QString& path);
    void Converted(const EncoderJob::Result& result);
    void RecorderFinished();
    void End();
    void Finish(bool recorded, const QString& text, int status);
    QString SourceDescription() const;

    Recorder& recorder_;
    RecordingSetup& setup_;
    RunPorts ports_;
    EncoderJob encoderJob_;

    RunRequest request_; // the last started
    RunPlan plan_;
    QString inputNotice_;
    // The setup's values that a recording under way follows.
    std::optional<double> followedMinutes_;
    QString followedFolder_;

    bool commandLine_ = false;
    bool finishing_ = false; // an unattended run waits for its conversion
    QString failure_;        // the last failure the recorder told
    QString lastMessage_;    // the last thing it told
    QString savedPath_;
    QString conversion_; // what the conversion of a command-line run wrote
    qint64 recordedMs_ = 0;
    bool done_ = false;
    int status_ = 0;
};
