#include "commandlinerun.h"

#include "core/recording/qualitypreset.h"
#include "core/recording/recorder.h"
#include "core/recordings/recordingfile.h"
#include "core/schedules/scheduleresults.h"
#include "core/schedules/scheduleslot.h"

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

} // namespace

CommandLineRun::CommandLineRun(Recorder& recorder, CommandLineRunPorts ports, QObject* parent)
    : QObject(parent), recorder_(recorder), ports_(std::move(ports)) {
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
    connect(&recorder_, &Recorder::saved, this, [this](const QString& path) { savedPath_ = path; });
    connect(&recorder_, &Recorder::finished, this, &CommandLineRun::RecorderFinished);
}

void CommandLineRun::Start(const ProgramOptions& options, const RecordingSettings& settings) {
    options_ = options;
    started_ = true;
    const RecordingRequest& request = options.request;

    std::optional<double> minutes = request.minutes ? request.minutes : settings.minutes;
    if (!options.scheduled.isEmpty() && minutes) {
        if (const std::optional<Schedule> schedule = ports_.scheduleOf(options.scheduled)) {
            const QDateTime now = ports_.now();
            const SlotDecision slot = DecideSlot(*schedule, *minutes, now);
            if (!slot.record) {
                Finish(false,
                       slot.slotStart.isValid()
                           ? QStringLiteral("The recording of %1 was missed: the computer was "
                                            "off or asleep until %2.")
                                 .arg(TimeOfDay(slot.slotStart), TimeOfDay(now))
                           : QStringLiteral("The schedule has not started yet."),
                       0);
                return;
            }
            const qint64 late = slot.slotStart.msecsTo(now);
            if (late >= kLateMs)
                qWarning("Started %s late: recording the rest of the slot that began at %s.",
                         qPrintable(FormatLength(late)), qPrintable(TimeOfDay(slot.slotStart)));
            minutes = slot.remainingMs / 60000.0;
        }
    }

    AudioFormat format = settings.format;
    if (request.quality || request.channels)
        format = FormatFor(
            request.quality.value_or(QualityOf(settings.format).value_or(Quality::CD)),
            request.channels.value_or(ChannelsOf(settings.format).value_or(Channels::Stereo)));

    QString input = settings.input;
    if (request.input == kMonitorInput) {
        input = kDefaultMonitorSource;
    } else if (!request.input.isEmpty()) {
        if (!ports_.inputExists(request.input)) {
            Finish(false,
                   QStringLiteral("The audio server has no input \"%1\".").arg(request.input), 1);
            return;
        }
        input = request.input;
    } else if (!input.isEmpty() && !ports_.inputExists(input)) {
        input.clear(); // the chosen input is gone: the default one records
    }

    QString folder = settings.folder;
    if (!request.output.isEmpty()) {
        // A folder named on the command line is made; when it cannot be, the
        // recording goes to the rescue folder and says so.
        folder = QFileInfo(request.output).absoluteFilePath();
        ports_.makeFolder(folder);
    }

    // A format named here takes the settings' level when they choose the same
    // format, else its standard one.
    Encoding encoding = settings.choices.encoding;
    if (const std::optional<FileFormat> named = FileFormatFromName(request.format);
        named && *named != encoding.format)
        encoding = StandardEncoding(*named);

    // A station is recorded as it is broadcast: no sound card, no monitor.
    if (!request.stream.isEmpty())
        recorder_.SetStationSource(
            StationSource{request.stream, settings.choices.splitStationByTitle});
    else
        recorder_.SetStationSource(std::nullopt);
    recorder_.SetFormat(format);
    recorder_.SetEncoding(encoding);
    recorder_.SetActivation(settings.choices.activation);
    recorder_.SetSplit(settings.choices.split);
    recorder_.SetStation(request.stream);
    recorder_.SetLimitMinutes(minutes);
    recorder_.SetFolder(folder);
    input_ = input;
    recorder_.SetInput(input);
    recorder_.SetUnattended(true);
    if (!recorder_.Record()) {
        // The recorder waits out the minutes for a window nobody watches; a
        // command line gets its answer at once.
        recorder_.SetUnattended(false);
        Finish(false,
               lastMessage_.isEmpty() ? QStringLiteral("The recording could not start.")
                                      : lastMessage_,
               1);
    }
}

void CommandLineRun::RecorderFinished() {
    // A recording that the settings started is none of this run's business.
    if (!started_ || done_)
        return;
    if (savedPath_.isEmpty()) {
        Finish(false, failure_.isEmpty() ? QStringLiteral("Nothing was saved.") : failure_, 1);
        return;
    }
    Finish(
        true,
        QStringLiteral("Recorded %1 of %2 → %3")
            .arg(FormatLength(recordedMs_), SourceDescription(), QFileInfo(savedPath_).fileName()),
        0);
}

void CommandLineRun::Finish(bool recorded, const QString& text, int status) {
    done_ = true;
    status_ = status;
    if (ports_.results && !options_.scheduled.isEmpty())
        ports_.results->Write(options_.scheduled, {ports_.now(), recorded, text});
    ports_.notify(recorded ? QStringLiteral("Recording saved")
                           : QStringLiteral("Recording not made"),
                  text, !recorded && status != 0);
    // Told after the caller's Start() returns, so that it can connect first.
    QTimer::singleShot(0, this, [this] { emit finished(status_); });
}

QString CommandLineRun::SourceDescription() const {
    const RecordingRequest& request = options_.request;
    if (!request.stream.isEmpty())
        return request.stream;
    if (request.input == kMonitorInput)
        return QStringLiteral("what the computer plays");
    if (input_.isEmpty())
        return QStringLiteral("the default input");
    if (input_ == kDefaultMonitorSource)
        return QStringLiteral("what the computer plays");
    return QStringLiteral("\"%1\"").arg(input_);
}
