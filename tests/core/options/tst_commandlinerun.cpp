// A recording that the command line asks for, on test doubles: the options
// over the settings, a scheduled slot's rest, and the result and
// notification at the end.
#include "core/options/commandlinerun.h"
#include "core/recording/qualitypreset.h"
#include "core/schedules/scheduleresults.h"
#include "doubles/recorderondoubles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Registers RecordingRequest with the meta-type system so it can be a column of the QTest data
// tables and be read back with QFETCH.
Q_DECLARE_METATYPE(RecordingRequest)

namespace {

// One call of the run's notify port, kept whole so a test can check the summary, the body and
// whether it was reported as a failure.
struct Notification {
    QString summary;
    QString body;
    bool failure;
};

// The one schedule the bench knows: a daily slot starting at 08:00, whose end a run sets as that
// start plus the minutes it asks for.
const Schedule kDailyAtEight{Schedule::Repeat::Daily, {}, QTime(8, 0), {}};
// The only scheduled name that scheduleOf answers with a schedule; any other name, the empty one
// included, gets std::nullopt.
const QString kTimer = QStringLiteral("tandix-recording-20261217-080000");

// A run on test doubles; the audio server has the input "mic".
struct Bench : RecorderOnDoubles {
    // Holds the results file, the rescue folder and the settings folder, and is removed with the
    // bench, so no test writes outside it.
    QTemporaryDir dir;
    // Members are built in the order they are declared: results needs dir, run needs results and
    // notifications through Ports(), and finished needs run, so this order must stay.
    ScheduleResults results{dir.filePath("results")};
    QList<Notification> notifications;
    QStringList made;
    CommandLineRun run{recorder, Ports()};
    // Counts finished signals; the first argument of each is the run's exit status.
    QSignalSpy finished{&run, &CommandLineRun::finished};

    // Starts the clock at 08:05, five minutes into the daily 08:00 slot, and makes both folders
    // before any run needs them.
    Bench() : RecorderOnDoubles([this] { return dir.filePath("rescue"); }) {
        clock.now = QDateTime(QDate(2026, 12, 17), QTime(8, 5));
        QDir(dir.path()).mkpath("rescue");
        QDir(dir.path()).mkpath("settings folder");
    }

    // Wires the run to the bench: notices go to notifications, results to the bench's file, the
    // time to the fake clock, and each folder to be made both into made and onto the disk.
    CommandLineRunPorts Ports() {
        CommandLineRunPorts ports;
        ports.notify = [this](const QString& summary, const QString& body, bool failure) {
            notifications.append({summary, body, failure});
        };
        ports.scheduleOf = [](const QString& name) -> std::optional<Schedule> {
            return name == kTimer ? std::optional(kDailyAtEight) : std::nullopt;
        };
        ports.results = &results;
        ports.now = [this] { return clock.now; };
        // Only "mic" exists, which is why the "usb" row is refused; the "monitor" rows still
        // record.
        ports.inputExists = [](const QString& input) { return input == "mic"; };
        ports.makeFolder = [this](const QString& folder) {
            made << folder;
            // Returns mkpath's answer, so a folder that cannot be made shows up to the run as
            // false.
            return QDir().mkpath(folder);
        };
        return ports;
    }

    // The baseline that a request overrides: CD quality in stereo, 30 minutes and the bench's
    // settings folder; the "nothing" row expects exactly these.
    RecordingSettings Settings() const {
        RecordingSettings settings;
        settings.format = FormatFor(Quality::CD, true);
        settings.minutes = 30;
        settings.folder = dir.filePath("settings folder");
        return settings;
    }

    // Lets the sound flow for `ms` and the recorder see it.
    void Pass(qint64 ms) {
        // Both clocks move together, so the time the recorder measures and the wall-clock times in
        // slots and names agree; Tick then lets the recorder act on it, for instance stop at its
        // limit.
        clock.monotonicMs += ms;
        clock.now = clock.now.addMSecs(ms);
        recorder.Tick();
    }
};

// Sets record and noWindow as a command-line recording would; an empty scheduled means the run
// belongs to no schedule.
ProgramOptions Options(const RecordingRequest& request, const QString& scheduled = {}) {
    ProgramOptions options;
    options.record = true;
    options.noWindow = true;
    options.request = request;
    options.scheduled = scheduled;
    return options;
}

} // namespace

// Each test builds a fresh Bench, calls Start on its run with options and settings, then reads the
// outcome from the recorder, the fake capture, the collected notifications, the finished spy and
// the results file.
class TestCommandLineRun : public QObject {
    Q_OBJECT

  private slots:
    // The options replace what the settings say, part by part.
    void optionsOverTheSettings_data() {
        QTest::addColumn<RecordingRequest>("request");
        QTest::addColumn<AudioFormat>("format");
        QTest::addColumn<QString>("input");
        QTest::addColumn<double>("minutes");
        QTest::addColumn<QString>("folder"); // relative to the bench's folder
        // An empty request changes nothing: the settings' format, the default input (an empty
        // name), 30 minutes and the settings folder.
        QTest::newRow("nothing") << RecordingRequest{} << FormatFor(Quality::CD, true) << "" << 30.0
                                 << "settings folder";
        QTest::newRow("quality alone keeps the channels")
            << RecordingRequest{.quality = Quality::Telephone}
            << FormatFor(Quality::Telephone, true) << "" << 30.0 << "settings folder";
        QTest::newRow("channels alone keep the quality")
            << RecordingRequest{.channels = Channels::Mono} << FormatFor(Quality::CD, false) << ""
            << 30.0 << "settings folder";
        // The request's format names the file type, so the AudioFormat compared here comes only
        // from quality and channels: Radio in mono.
        QTest::newRow("every part")
            << RecordingRequest{.minutes = 0.5,
                                .quality = Quality::Radio,
                                .channels = Channels::Mono,
                                .format = "wav",
                                .input = "mic",
                                .output = "new/folder"}
            << FormatFor(Quality::Radio, false) << "mic" << 0.5 << "new/folder";
        // The name "monitor" is not passed on as written: the capture receives "@DEFAULT_MONITOR@"
        // instead.
        QTest::newRow("monitor") << RecordingRequest{.input = "monitor"}
                                 << FormatFor(Quality::CD, true) << "@DEFAULT_MONITOR@" << 30.0
                                 << "settings folder";
    }

    void optionsOverTheSettings() {
        QFETCH(RecordingRequest, request);
        QFETCH(AudioFormat, format);
        QFETCH(QString, input);
        QFETCH(double, minutes);
        QFETCH(QString, folder);
        Bench bench;
        // Rows give the output relative to the bench's folder; it is made absolute here so the run
        // creates new/folder inside the temporary folder.
        if (!request.output.isEmpty())
            request.output = bench.dir.filePath(request.output);
        bench.run.Start(Options(request), bench.Settings());
        QCOMPARE(bench.recorder.state(), RecorderState::Recording);
        // The fake capture logs one format and one input per opening, so each list must hold
        // exactly one entry.
        QCOMPARE(bench.capture.formats, QList<AudioFormat>{format});
        QCOMPARE(bench.capture.inputs, QStringList{input});
        QCOMPARE(bench.recorder.limitMinutes(), std::optional<double>(minutes));
        QCOMPARE(bench.recorder.folder(), bench.dir.filePath(folder));
        // The folder must exist after Start: the settings folder was made by the bench, new/folder
        // by the run through makeFolder.
        QVERIFY(QFileInfo(bench.dir.filePath(folder)).isDir());
        QVERIFY(bench.recorder.unattended());
    }

    // The whole run: recorded to its limit, saved, told, and the scheduled
    // recording's result kept.
    void aScheduledRunRecordsTheRestOfItsSlot() {
        Bench bench;
        // Asked for 15 minutes in the slot that starts at 08:00, the slot ends at 08:15; at 08:05
        // only 10 minutes remain, so the limit becomes 10 instead of 15.
        bench.run.Start(Options({.minutes = 15, .input = "monitor"}, kTimer), bench.Settings());
        QCOMPARE(bench.recorder.limitMinutes(), std::optional<double>(10)); // 08:05 to 08:15
        // Ten minutes in milliseconds reaches the limit exactly, so this single tick ends the
        // recording.
        bench.Pass(10 * 60 * 1000);
        QCOMPARE(bench.recorder.state(), RecorderState::Idle);
        // QTRY_COMPARE spins the event loop until the signal has come or the wait times out, since
        // finished need not be emitted inside Tick.
        QTRY_COMPARE(bench.finished.size(), 1);
        QCOMPARE(bench.finished.first().first().toInt(), 0);
        QCOMPARE(bench.notifications.size(), 1);
        const Notification told = bench.notifications.first();
        QCOMPARE(told.summary, "Recording saved");
        QVERIFY(!told.failure);
        // The body gives the length 10:00, calls the monitor input what the computer plays, and
        // names a file stamped from 08:05 to 08:15; the pattern is anchored at both ends, so
        // nothing may come before or after.
        QVERIFY2(QRegularExpression("^Recorded 10:00 of what the computer plays → "
                                    "TandixRecording_12-17-2026_08-05to08-15\\.wav$")
                     .match(told.body)
                     .hasMatch(),
                 qPrintable(told.body));
        // A scheduled run stores its result under the scheduled name, with the same text the
        // notification showed.
        const std::optional<ScheduleResult> result = bench.results.Read(kTimer);
        QVERIFY(result);
        QVERIFY(result->recorded);
        QCOMPARE(result->text, told.body);
    }

    // Runs that record nothing end at once with a result that says why; only
    // a missed slot is no failure.
    void runsThatRecordNothing_data() {
        QTest::addColumn<RecordingRequest>("request");
        QTest::addColumn<QString>("scheduled");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("captureRefuses");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // At 08:15, the very end of a 15-minute slot from 08:00, nothing is left to record: the
        // slot is reported missed, with status 0 and no failure.
        QTest::newRow("slot ended")
            << RecordingRequest{.minutes = 15} << kTimer << QTime(8, 15) << false << 0
            << "The recording of Thu 17 Dec 08:00 was missed: the computer was off or asleep "
               "until Thu 17 Dec 08:15.";
        // "usb" is unknown to inputExists, so the run refuses before the capture is touched, with
        // status 1.
        QTest::newRow("no such input")
            << RecordingRequest{.input = "usb"} << QString() << QTime(8, 5) << false << 1
            << "The audio server has no input \"usb\".";
        // The fake capture answers Open with an error; only the start of the text is fixed,
        // because the rest describes that error.
        QTest::newRow("capture refuses") << RecordingRequest{} << QString() << QTime(8, 5) << true
                                         << 1 << "Recording could not start: ";
    }

    void runsThatRecordNothing() {
        QFETCH(RecordingRequest, request);
        QFETCH(QString, scheduled);
        QFETCH(QTime, now);
        QFETCH(bool, captureRefuses);
        QFETCH(int, status);
        QFETCH(QString, text);
        Bench bench;
        // setTime keeps the bench's date and moves only the time of day.
        bench.clock.now.setTime(now);
        if (captureRefuses)
            bench.capture.answers[FakeCapture::Call::Open] = CaptureError::NoAudioServer;
        bench.run.Start(Options(request, scheduled), bench.Settings());
        QCOMPARE(bench.recorder.state(), RecorderState::Idle);
        QTRY_COMPARE(bench.finished.size(), 1);
        QCOMPARE(bench.finished.first().first().toInt(), status);
        QCOMPARE(bench.notifications.size(), 1);
        QVERIFY2(bench.notifications.first().body.startsWith(text),
                 qPrintable(bench.notifications.first().body));
        // A notification is a failure exactly when the status is not zero.
        QCOMPARE(bench.notifications.first().failure, status != 0);
        // Runs refused on their options never reach the capture; only the capture-refuses row
        // calls Open.
        if (!captureRefuses)
            QVERIFY(bench.capture.calls.isEmpty());
        // Only scheduled runs leave a result; reading under the empty name finds none for the
        // others.
        const std::optional<ScheduleResult> result = bench.results.Read(scheduled);
        QCOMPARE(bool(result), !scheduled.isEmpty());
        if (result)
            QVERIFY(!result->recorded);
    }

    // A recording that the settings start ends the run its own way: the
    // command line's run, never started, tells nothing.
    void aRecordingOfTheSettingsIsNotTheRunsBusiness() {
        Bench bench;
        // The recorder is started directly, as a recording from the settings would be, and the
        // run's Start is never called.
        bench.recorder.SetUnattended(true);
        bench.recorder.SetLimitMinutes(1);
        QVERIFY(bench.recorder.Record());
        // One minute reaches the limit of 1, so the recording stops on this tick.
        bench.Pass(60 * 1000);
        QCOMPARE(bench.recorder.state(), RecorderState::Idle);
        // Lets any queued signal be delivered before checking that the run sent none.
        QTest::qWait(10);
        QVERIFY(bench.notifications.isEmpty());
        QCOMPARE(bench.finished.size(), 0);
        QVERIFY(!bench.run.done());
    }

    // A station is recorded as it is broadcast, split as the settings say,
    // whatever input the settings choose.
    void aStationIsRecordedAsItIsBroadcast() {
        Bench bench;
        RecordingSettings settings = bench.Settings();
        // With splitting turned off, the station in the plan carries false as its second field.
        settings.choices.splitStationByTitle = false;
        // A stream takes the place of the input, whatever the settings choose.
        bench.run.Start(Options({.stream = "http://radio.example/live"}), settings);
        QCOMPARE(bench.capture.plans.value(0).station,
                 (StationSource{"http://radio.example/live", false}));
        bench.Pass(2000);
        // Stopping by hand after two seconds ends the run before any limit; the body then gives
        // 0:02.
        bench.recorder.Stop();
        QTRY_COMPARE(bench.finished.size(), 1);
        QVERIFY2(bench.notifications.first().body.startsWith(
                     "Recorded 0:02 of http://radio.example/live → "),
                 qPrintable(bench.notifications.first().body));
    }
};

QTEST_GUILESS_MAIN(TestCommandLineRun)
#include "tst_commandlinerun.moc"
