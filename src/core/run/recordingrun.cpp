#include "recordingrun.h"

#include "core/recording/qualitypreset.h"
#include "core/recording/recorder.h"
#include "core/recordings/recordingfile.h"
#include "core/schedules/scheduleresults.h"
#include "core/schedules/scheduleslot.h"
#include "core/setup/recordingsetup.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimer>

namespace {

// A start this late says so: systemd starts a timer's service within a
// second, so more means the computer was off or asleep.
constexpr qint64 kLateMs = 60 * 1000;

QString TimeOfDay(const QDateTime& time) {
    return QLocale::c().toString(time, QStringLiteral("ddd d MMM HH:mm"));
}

bool IsWav(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0;
}

} // namespace

RecordingRun::RecordingRun(Recorder& recorder, RecordingSetup& setup, RunPorts ports,
                           QObject* parent)
    : QObject(parent), recorder_(recorder), setup_(setup), ports_(std::move(ports)),
      encoderJob_(ports_.programRunner, ports_.folders) {
    connect(&recorder_, &Recorder::message, this,
            [this](const QString& text, MessageSeverity severity) {
                lastMessage_ = text;
                if (severity == MessageSeverity::Critical)
                    failure_ = text;
            });
    connect(&recorder_, &Recorder::stateChanged, this, [this](RecorderState state) {
        if (state == RecorderState::Saving)
            recordedMs_ = std::max(recordedMs_, recorder_.RecordedMs());
    });
    connect(&recorder_, &Recorder::elapsedChanged, this,
            [this](int seconds) { recordedMs_ = std::max(recordedMs_, qint64(seconds) * 1000); });
    connect(&recorder_, &Recorder::saved, this, &RecordingRun::Saved);
    connect(&recorder_, &Recorder::finished, this, &RecordingRun::RecorderFinished);
    connect(&encoderJob_, &EncoderJob::finished, this, &RecordingRun::Converted);
    connect(&setup_, &RecordingSetup::changed, this, &RecordingRun::FollowSetup);
    followedMinutes_ = setup_.minutes();
    followedFolder_ = setup_.folder();
    recorder_.SetFolder(followedFolder_);
}

bool RecordingRun::Start(const RunRequest& request) {
    request_ = request;
    RunPlan plan = PlanRun(setup_, request, ports_.inputExists);
    inputNotice_ = InputChoice{{}, plan.inputGone}.Notice();
    if (!inputNotice_.isEmpty())
        emit inputFallback(inputNotice_);
    if (request.origin == RunOrigin::CommandLine)
        return StartCommandLine(request, std::move(plan));
    Apply(plan);
    return recorder_.Record();
}

bool RecordingRun::StartCommandLine(const RunRequest& request, RunPlan plan) {
    commandLine_ = true;
    failure_.clear();
    lastMessage_.clear();
    savedPath_.clear();
    conversion_.clear();
    recordedMs_ = 0;
    if (!plan.refusal.isEmpty()) {
        Finish(false, plan.refusal, 1);
        return false;
    }
    if (!request.scheduled.isEmpty() && !SlotAllows(request.scheduled, plan.minutes))
        return false;
    // A folder named on the command line is made; when it cannot be, the
    // recording goes to the rescue folder and says so.
    if (plan.makeFolder)
        ports_.makeFolder(plan.folder);
    Apply(plan);
    if (recorder_.Record())
        return true;
    // The recorder waits out the minutes for a window nobody watches; a
    // command line gets its answer at once.
    recorder_.SetUnattended(false);
    Finish(false,
           lastMessage_.isEmpty() ? QStringLiteral("The recording could not start.") : lastMessage_,
           1);
    return false;
}

// A scheduled recording records the rest of its slot, and nothing once the
// slot has ended.
bool RecordingRun::SlotAllows(const QString& scheduled, std::optional<double>& minutes) {
    const std::optional<Schedule> schedule = ports_.scheduleOf(scheduled);
    if (!schedule || !minutes)
        return true;
    const QDateTime now = ports_.now();
    const SlotDecision slot = DecideSlot(*schedule, *minutes, now);
    if (!slot.record) {
        Finish(false,
               slot.slotStart.isValid()
                   ? QStringLiteral("The recording of %1 was missed: the computer was off or "
                                    "asleep until %2.")
                         .arg(TimeOfDay(slot.slotStart), TimeOfDay(now))
                   : QStringLiteral("The schedule has not started yet."),
               0);
        return false;
    }
    const qint64 late = slot.slotStart.msecsTo(now);
    if (late >= kLateMs)
        qWarning("Started %s late: recording the rest of the slot that began at %s.",
                 qPrintable(FormatLength(late)), qPrintable(TimeOfDay(slot.slotStart)));
    minutes = slot.remainingMs / 60000.0;
    return true;
}

void RecordingRun::Apply(const RunPlan& plan) {
    plan_ = plan;
    recorder_.SetStationSource(plan.station);
    // A station's tags name it by its address until it names itself; an
    // input's recording takes the station that plays, as the window says.
    if (plan.station)
        recorder_.SetStationTag(plan.station->address);
    recorder_.SetFormat(plan.format);
    recorder_.SetEncoding(plan.encoding);
    recorder_.SetActivation(plan.activation);
    recorder_.SetSplit(plan.split);
    recorder_.SetLimitMinutes(plan.minutes);
    recorder_.SetFolder(plan.folder);
    recorder_.SetInput(plan.input);
    recorder_.SetUnattended(plan.unattended);
}

// A recording under way follows the minutes and the folder as they change,
// and a window's recording becomes unattended as the start box is ticked.
void RecordingRun::FollowSetup() {
    if (const std::optional<double> minutes = setup_.minutes(); minutes != followedMinutes_) {
        followedMinutes_ = minutes;
        recorder_.SetLimitMinutes(minutes);
    }
    if (setup_.folder() != followedFolder_) {
        followedFolder_ = setup_.folder();
        recorder_.SetFolder(followedFolder_);
    }
    if (recorder_.busy() && !commandLine_)
        recorder_.SetUnattended(setup_.startWhenOpened() != Qt::Unchecked);
}

bool RecordingRun::Unattended() const {
    return commandLine_ || (setup_.startWhenOpened() != Qt::Unchecked &&
                            (setup_.startedWhenOpened() || recorder_.busy()));
}

// "Convert to MP3 after recording stops", as ticked when it stops: the
// encoder reads CD-quality WAV files.
void RecordingRun::Saved(const QString& path) {
    savedPath_ = path;
    if (path.isEmpty() || !IsWav(path) || recorder_.stationSource() ||
        setup_.convertToMp3() != Qt::Checked ||
        !Mp3ConversionOffered(QualityOf(recorder_.format()), recorder_.encoding().format))
        return;
    encoderJob_.Convert(path);
}

void RecordingRun::Converted(const EncoderJob::Result& result) {
    if (commandLine_)
        conversion_ = result.Message();
    emit converted(result);
    if (finishing_ && !encoderJob_.running())
        End();
}

// An unattended run ends once its MP3 is written, and its result told.
void RecordingRun::RecorderFinished() {
    if (done_)
        return;
    finishing_ = true;
    if (!encoderJob_.running())
        End();
}

void RecordingRun::End() {
    finishing_ = false;
    if (!commandLine_) {
        emit ended(0);
        return;
    }
    if (savedPath_.isEmpty()) {
        Finish(false, failure_.isEmpty() ? QStringLiteral("Nothing was saved.") : failure_, 1);
        return;
    }
    QString text =
        QStringLiteral("Recorded %1 of %2 → %3")
            .arg(FormatLength(recordedMs_), SourceDescription(), QFileInfo(savedPath_).fileName());
    if (!conversion_.isEmpty())
        text += QStringLiteral(". ") + conversion_;
    Finish(true, text, 0);
}

void RecordingRun::Finish(bool recorded, const QString& text, int status) {
    done_ = true;
    status_ = status;
    if (ports_.results && !request_.scheduled.isEmpty())
        ports_.results->Write(request_.scheduled, {ports_.now(), recorded, text});
    ports_.notify(recorded ? QStringLiteral("Recording saved")
                           : QStringLiteral("Recording not made"),
                  text, !recorded && status != 0);
    // Told after the caller's Start() returns, so that it can connect first.
    QTimer::singleShot(0, this, [this] { emit ended(status_); });
}

QString RecordingRun::SourceDescription() const {
    if (plan_.station)
        return plan_.station->address;
    if (plan_.input.isEmpty())
        return QStringLiteral("the default input");
    if (plan_.input == kDefaultMonitorSource)
        return QStringLiteral("what the computer plays");
    return QStringLiteral("\"%1\"").arg(plan_.input);
}
