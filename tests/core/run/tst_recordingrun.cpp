// Every recording starts through the run, on test doubles: the plan from the
// setup and what a request changes of it, the same plan whichever front end
// asks, a scheduled slot's rest, the MP3 conversion after each save, and the
// result and notification at the end of a command-line run.
#include "core/recording/qualitypreset.h"
#include "core/run/recordingrun.h"
#include "core/schedules/scheduleresults.h"
#include "core/settings/settingsfiles.h"
#include "core/setup/recordingsetup.h"
#include "doubles/fakeprogramrunner.h"
#include "doubles/recorderondoubles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Registers the types, so that they can serve as data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(RecordingRequest)
Q_DECLARE_METATYPE(RunOrigin)

namespace {

// One captured call of the run's notify port.
struct Notification {
    QString summary;
    QString body;
    bool failure;
};

// A daily slot at 08:00, the one scheduleOf reports.
const Schedule kDailyAtEight{Schedule::Repeat::Daily, {}, QTime(8, 0), {}};
// The only name scheduleOf knows, and the key that results are kept under.
const QString kTimer = QStringLiteral("tandix-recording-20261217-080000");

// A run on test doubles over a setup in a settings folder of its own: CD
// stereo, 30 minutes, a recording folder, "Convert to MP3" ticked and the
// encoder beside the program. The audio server has the input "mic".
struct Bench : RecorderOnDoubles {
    // Declared before the members that take paths from it, since members are built in declaration
    // order.
    QTemporaryDir dir;
    ScheduleResults results{dir.filePath("results")};
    QList<Notification> notifications;
    // Every folder the run asked makeFolder to create.
    QStringList made;
    FakeProgramRunner runner;
    RecordingSetup setup{dir.filePath("program")};
    // Built in the constructor body, after the settings are written and loaded.
    std::unique_ptr<RecordingRun> run;
    std::unique_ptr<QSignalSpy> ended;
    std::unique_ptr<QSignalSpy> converted;

    // The base is built before dir, so it receives a function that reads dir's path when called
    // rather than the path itself.
    Bench() : RecorderOnDoubles([this] { return dir.filePath("rescue"); }) {
        // Five minutes into the 08:00 slot.
        clock.now = QDateTime(QDate(2026, 12, 17), QTime(8, 5));
        QDir(dir.path()).mkpath("rescue");
        QDir(dir.path()).mkpath("settings folder");
        QDir(dir.path()).mkpath("program");
        // An empty file under the encoder's name in the program folder, where
        // ProgramFolders::Beside points the run.
        QFile encoder(dir.filePath("program/bladeenc"));
        QVERIFY(encoder.open(QIODevice::WriteOnly));
        // The settings files have to exist before setup.Load reads them.
        const SettingsFiles files(dir.filePath("program"));
        MainSettings main;
        main.cd = main.stereo = true;
        main.minutes = "30";
        main.convertToMp3 = Qt::Checked;
        QVERIFY(files.WriteMain(main));
        QVERIFY(files.WriteFolder(dir.filePath("settings folder")));
        // Load after both writes, so the setup holds CD stereo, 30 minutes, the folder and the
        // conversion box.
        setup.Load();
        run = std::make_unique<RecordingRun>(recorder, setup, Ports());
        ended = std::make_unique<QSignalSpy>(run.get(), &RecordingRun::ended);
        converted = std::make_unique<QSignalSpy>(run.get(), &RecordingRun::converted);
    }

    // Every outside effect of the run goes through these ports: only "mic" exists as an input,
    // folders are created and recorded, notifications are collected, and the time is the bench
    // clock.
    RunPorts Ports() {
        return {.programRunner = runner,
                .folders = ProgramFolders::Beside(dir.filePath("program")),
                .inputExists = [](const QString& input) { return input == "mic"; },
                .makeFolder =
                    [this](const QString& folder) {
                        made << folder;
                        return QDir().mkpath(folder);
                    },
                .notify =
                    [this](const QString& summary, const QString& body, bool failure) {
                        notifications.append({summary, body, failure});
                    },
                .scheduleOf = [](const QString& name) -> std::optional<Schedule> {
                    return name == kTimer ? std::optional(kDailyAtEight) : std::nullopt;
                },
                .results = &results,
                .now = [this] { return clock.now; }};
    }

    bool StartCommandLine(const RecordingRequest& request, const QString& scheduled = {}) {
        // An empty scheduled name makes an unscheduled command-line run.
        return run->Start({RunOrigin::CommandLine, request, scheduled});
    }

    // Lets the sound flow for `ms` and the recorder see it.
    void Pass(qint64 ms) {
        // The monotonic and wall clocks move together, so a limit measured against either is
        // reached at the same Pass.
        clock.monotonicMs += ms;
        clock.now = clock.now.addMSecs(ms);
        recorder.Tick();
    }
};

} // namespace

class TestRecordingRun : public QObject {
    Q_OBJECT

  private slots:
    // A request replaces what the setup says, part by part.
    void aRequestOverTheSetup_data() {
        // Each row is a request, plus the format, input, minutes and folder the recording must end
        // up with.
        QTest::addColumn<RecordingRequest>("request");
        QTest::addColumn<AudioFormat>("format");
        QTest::addColumn<QString>("input");
        QTest::addColumn<double>("minutes");
        QTest::addColumn<QString>("folder"); // relative to the bench's folder
        // An empty request keeps the setup: CD stereo, no named input, 30 minutes, the settings
        // folder.
        QTest::newRow("nothing") << RecordingRequest{} << FormatFor(Quality::CD, true) << "" << 30.0
                                 << "settings folder";
        QTest::newRow("quality alone keeps the channels")
            << RecordingRequest{.quality = Quality::Telephone}
            << FormatFor(Quality::Telephone, true) << "" << 30.0 << "settings folder";
        QTest::newRow("channels alone keep the quality")
            << RecordingRequest{.channels = Channels::Mono} << FormatFor(Quality::CD, false) << ""
            << 30.0 << "settings folder";
        QTest::newRow("every part")
            << RecordingRequest{.minutes = 0.5,
                                .quality = Quality::Radio,
                                .channels = Channels::Mono,
                                .format = "wav",
                                .input = "mic",
                                .output = "new/folder"}
            << FormatFor(Quality::Radio, false) << "mic" << 0.5 << "new/folder";
        // "monitor" is passed to capture as "@DEFAULT_MONITOR@".
        QTest::newRow("monitor") << RecordingRequest{.input = "monitor"}
                                 << FormatFor(Quality::CD, true) << "@DEFAULT_MONITOR@" << 30.0
                                 << "settings folder";
    }

    void aRequestOverTheSetup() {
        QFETCH(RecordingRequest, request);
        QFETCH(AudioFormat, format);
        QFETCH(QString, input);
        QFETCH(double, minutes);
        QFETCH(QString, folder);
        Bench bench;
        // The row cannot know the temporary path, so a relative output is placed inside the
        // bench's folder here.
        if (!request.output.isEmpty())
            request.output = bench.dir.filePath(request.output);
        QVERIFY(bench.StartCommandLine(request));
        QCOMPARE(bench.recorder.state(), RecorderState::Recording);
        // Capture was opened exactly once, with the expected format.
        QCOMPARE(bench.capture.formats, QList<AudioFormat>{format});
        QCOMPARE(bench.capture.inputs, QStringList{input});
        QCOMPARE(bench.recorder.limitMinutes(), std::optional<double>(minutes));
        QCOMPARE(bench.recorder.folder(), bench.dir.filePath(folder));
        // The run created the output folder.
        QVERIFY(QFileInfo(bench.dir.filePath(folder)).isDir());
        // A command-line recording is unattended.
        QVERIFY(bench.recorder.unattended());
    }

    // The one input rule: the chosen input when the server has it, else its
    // default, said; a request names the default, the monitor, or an input.
    void theInputRule_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("gone");
        // Each row gives the setup's chosen input, the request's named input, what capture
        // records, and the input reported gone.
        QTest::newRow("never chosen") << ""
                                      << ""
                                      << ""
                                      << "";
        QTest::newRow("chosen and there") << "mic"
                                          << ""
                                          << "mic"
                                          << "";
        // "usb" is not on the server, so the default input is used and "usb" is reported.
        QTest::newRow("chosen and gone") << "usb"
                                         << ""
                                         << ""
                                         << "usb";
        // Naming "default" overrides the chosen "mic".
        QTest::newRow("the default named") << "mic"
                                           << "default"
                                           << ""
                                           << "";
        QTest::newRow("the monitor named") << "mic"
                                           << "monitor"
                                           << "@DEFAULT_MONITOR@"
                                           << "";
        QTest::newRow("an input named") << "usb"
                                        << "mic"
                                        << "mic"
                                        << "";
    }

    void theInputRule() {
        QFETCH(QString, chosen);
        QFETCH(QString, named);
        QFETCH(QString, recorded);
        QFETCH(QString, gone);
        Bench bench;
        bench.setup.SetInput(chosen);
        // PlanRun is checked on its own first; then Start from the window must record the same
        // input.
        const RunPlan plan = PlanRun(bench.setup, {RunOrigin::CommandLine, {.input = named}, {}},
                                     [](const QString& input) { return input == "mic"; });
        QCOMPARE(plan.input, recorded);
        QCOMPARE(plan.inputGone, gone);
        QVERIFY(plan.refusal.isEmpty());
        QSignalSpy told(bench.run.get(), &RecordingRun::inputFallback);
        QVERIFY(bench.run->Start({RunOrigin::Window, {.input = named}, {}}));
        QCOMPARE(bench.capture.inputs, QStringList{recorded});
        // inputFallback is emitted once, and only when the chosen input is gone.
        QCOMPARE(told.size(), gone.isEmpty() ? 0 : 1);
        if (!gone.isEmpty())
            QCOMPARE(told.first().first().toString(),
                     "The recording input \"" + gone +
                         "\" is not there any more; the default input is used instead.");
    }

    // The window, the settings at start-up and the command line record the
    // same for the same setup; only who may be there differs.
    void everyFrontEndPlansAlike() {
        Bench bench;
        bench.setup.SetInput("mic");
        bench.setup.SetEncoding({FileFormat::Flac, 8});
        bench.setup.SetSoundRules(SoundActivation{-30, 5, true}, {SplitRule::Kind::Minutes, 10},
                                  false);
        auto exists = [](const QString& input) { return input == "mic"; };
        // The same setup planned three ways; only unattended may differ.
        const RunPlan window = PlanRun(bench.setup, {RunOrigin::Window, {}, {}}, exists);
        RunPlan opened = PlanRun(bench.setup, {RunOrigin::Opened, {}, {}}, exists);
        RunPlan commandLine = PlanRun(bench.setup, {RunOrigin::CommandLine, {}, kTimer}, exists);
        QVERIFY(!window.unattended);
        QVERIFY(opened.unattended && commandLine.unattended);
        // With unattended cleared, the plans must be equal in every other field.
        opened.unattended = commandLine.unattended = false;
        QCOMPARE(opened, window);
        QCOMPARE(commandLine, window);
        QCOMPARE(window.encoding, (Encoding{FileFormat::Flac, 8}));
        QCOMPARE(window.input, "mic");
        QCOMPARE(window.split, (SplitRule{SplitRule::Kind::Minutes, 10}));
        // A recording that "Start recording when Audio Recorder opens" will
        // end is unattended from the window too.
        bench.setup.SetStartWhenOpened(Qt::Checked);
        QVERIFY(PlanRun(bench.setup, {RunOrigin::Window, {}, {}}, exists).unattended);
    }

    // "Convert to MP3 after recording stops" converts what the window, the
    // settings at start-up and the command line save alike, and only
    // CD-quality WAV recordings of an input.
    void theMp3ConversionFollowsEverySave_data() {
        // Each row gives an origin and a request, and whether the saved file is converted.
        QTest::addColumn<RunOrigin>("origin");
        QTest::addColumn<RecordingRequest>("request");
        QTest::addColumn<bool>("converts");
        QTest::newRow("window") << RunOrigin::Window << RecordingRequest{} << true;
        QTest::newRow("opened") << RunOrigin::Opened << RecordingRequest{} << true;
        QTest::newRow("command line") << RunOrigin::CommandLine << RecordingRequest{} << true;
        QTest::newRow("radio quality")
            << RunOrigin::CommandLine << RecordingRequest{.quality = Quality::Radio} << false;
        QTest::newRow("flac") << RunOrigin::CommandLine << RecordingRequest{.format = "flac"}
                              << false;
        QTest::newRow("station") << RunOrigin::Window
                                 << RecordingRequest{.stream = "http://radio.example/live"}
                                 << false;
    }

    void theMp3ConversionFollowsEverySave() {
        QFETCH(RunOrigin, origin);
        QFETCH(RecordingRequest, request);
        QFETCH(bool, converts);
        Bench bench;
        QVERIFY(bench.run->Start({origin, request, {}}));
        // Two seconds of sound are recorded before Stop saves them.
        bench.Pass(2000);
        bench.recorder.Stop();
        QCOMPARE(bench.recorder.state(), RecorderState::Idle);
        // A conversion is exactly one runner call.
        QCOMPARE(bench.runner.calls.size(), converts ? 1 : 0);
        if (!converts)
            return;
        const QString wav = bench.recorder.lastSavedPath();
        // The saved WAV is the encoder's last argument.
        QCOMPARE(bench.runner.calls.first().arguments.last(), wav);
        QVERIFY(bench.run->converting());
        // chopped(3) drops "wav"; the .mp3 is created before the runner finishes, so the result
        // reports it written.
        QFile mp3(wav.chopped(3) + "mp3");
        QVERIFY(mp3.open(QIODevice::WriteOnly));
        mp3.close();
        bench.runner.Finish(0, {});
        QCOMPARE(bench.converted->size(), 1);
        QVERIFY(bench.converted->first().first().value<EncoderJob::Result>().written);
        QVERIFY(!bench.run->converting());
    }

    // The whole scheduled run: recorded to its limit, saved, converted, told
    // once, and the scheduled recording's result kept. The run ends only
    // once the MP3 is written.
    void aScheduledRunRecordsTheRestOfItsSlot() {
        Bench bench;
        // The slot runs from 08:00 for 15 minutes; started at 08:05, only 10 minutes remain.
        bench.StartCommandLine({.minutes = 15, .input = "monitor"}, kTimer);
        QCOMPARE(bench.recorder.limitMinutes(), std::optional<double>(10)); // 08:05 to 08:15
        // Ten minutes pass, reaching the limit, so the recording is saved and conversion begins.
        bench.Pass(10 * 60 * 1000);
        QCOMPARE(bench.recorder.state(), RecorderState::Idle);
        QCOMPARE(bench.runner.calls.size(), 1);
        // Lets queued events run, showing that ended waits for the encoder.
        QTest::qWait(10);
        QCOMPARE(bench.ended->size(), 0); // the encoder is still running
        QVERIFY(bench.notifications.isEmpty());
        // The encoder exits with status 3: the run still ends with 0 because the recording was
        // saved, and the failure is added to the text.
        bench.runner.Finish(0, {.kind = ProgramRunner::End::Kind::Exited, .exitStatus = 3});
        QTRY_COMPARE(bench.ended->size(), 1);
        QCOMPARE(bench.ended->first().first().toInt(), 0);
        QCOMPARE(bench.notifications.size(), 1);
        const Notification told = bench.notifications.first();
        QCOMPARE(told.summary, "Recording saved");
        QVERIFY(!told.failure);
        // One body tells both the saved file and the failed conversion.
        QVERIFY2(QRegularExpression("^Recorded 10:00 of what the computer plays → "
                                    "TandixRecording_12-17-2026_08-05to08-15\\.wav\\. "
                                    "The recording .* could not be converted to MP3: the "
                                    "encoder ended with status 3\\.$")
                     .match(told.body)
                     .hasMatch(),
                 qPrintable(told.body));
        // The result is kept under the timer's name, with the notification's own text.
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
        // At 08:15 the slot has ended, so nothing is recorded; status 0 marks the missed slot as
        // no failure.
        QTest::newRow("slot ended")
            << RecordingRequest{.minutes = 15} << kTimer << QTime(8, 15) << false << 0
            << "The recording of Thu 17 Dec 08:00 was missed: the computer was off or asleep "
               "until Thu 17 Dec 08:15.";
        // An input the request names must exist; unlike a chosen one, it does not fall back.
        QTest::newRow("no such input")
            << RecordingRequest{.input = "usb"} << QString() << QTime(8, 5) << false << 1
            << "The audio server has no input \"usb\".";
        // Capture's Open fails, so the text only begins with this prefix and the rest comes from
        // the error.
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
        // Only the time changes; the day stays.
        bench.clock.now.setTime(now);
        if (captureRefuses)
            bench.capture.answers[FakeCapture::Call::Open] = CaptureError::NoAudioServer;
        QVERIFY(!bench.StartCommandLine(request, scheduled));
        QCOMPARE(bench.recorder.state(), RecorderState::Idle);
        QTRY_COMPARE(bench.ended->size(), 1);
        QCOMPARE(bench.ended->first().first().toInt(), status);
        QCOMPARE(bench.notifications.size(), 1);
        QVERIFY2(bench.notifications.first().body.startsWith(text),
                 qPrintable(bench.notifications.first().body));
        QCOMPARE(bench.notifications.first().failure, status != 0);
        // The first two rows are refused before capture is touched at all.
        if (!captureRefuses)
            QVERIFY(bench.capture.calls.isEmpty());
        const std::optional<ScheduleResult> result = bench.results.Read(scheduled);
        // A result is kept only for a scheduled run.
        QCOMPARE(bool(result), !scheduled.isEmpty());
        if (result)
            QVERIFY(!result->recorded);
    }

    // A recording that the settings start ends the program once saved, with
    // no command-line result to tell.
    void aRecordingOfTheSettingsEndsWithoutAResult() {
        Bench bench;
        bench.setup.SetConvertToMp3(Qt::Unchecked);
        bench.setup.SetMinutesText("1");
        bench.setup.SetStartWhenOpened(Qt::Checked);
        bench.setup.Load(); // as the program starts with the box ticked
        QVERIFY(bench.run->Start({RunOrigin::Opened, {}, {}}));
        QVERIFY(bench.run->Unattended());
        // One minute passes, the limit set above, so the recording saves itself.
        bench.Pass(60 * 1000);
        QCOMPARE(bench.recorder.state(), RecorderState::Idle);
        QTRY_COMPARE(bench.ended->size(), 1);
        QCOMPARE(bench.ended->first().first().toInt(), 0);
        // A run the settings start ends with status 0 but tells nothing.
        QVERIFY(bench.notifications.isEmpty());
        QVERIFY(!bench.run->done());
    }

    // A window's recording follows the minutes, the folder and the start box
    // as the user changes them.
    void aRecordingUnderWayFollowsTheSetup() {
        // A window run is attended until the start box is ticked.
        Bench bench;
        QVERIFY(bench.run->Start({RunOrigin::Window, {}, {}}));
        QVERIFY(!bench.recorder.unattended());
        // Each setter reaches the running recorder at once.
        bench.setup.SetMinutesText("5");
        QCOMPARE(bench.recorder.limitMinutes(), std::optional<double>(5));
        bench.setup.SetFolder(bench.dir.filePath("rescue"));
        QCOMPARE(bench.recorder.folder(), bench.dir.filePath("rescue"));
        bench.setup.SetStartWhenOpened(Qt::Checked);
        QVERIFY(bench.recorder.unattended());
        QVERIFY(bench.run->Unattended());
    }

    // A station is recorded as it is broadcast, split as the setup says,
    // whatever input the setup chooses.
    void aStationIsRecordedAsItIsBroadcast() {
        Bench bench;
        bench.setup.SetSoundRules(std::nullopt, {}, false);
        bench.setup.SetInput("mic");
        // A request with a stream records that station in place of the chosen input.
        bench.StartCommandLine({.stream = "http://radio.example/live"});
        QCOMPARE(bench.capture.plans.value(0).station,
                 (StationSource{"http://radio.example/live", false}));
        bench.Pass(2000);
        bench.recorder.Stop();
        QTRY_COMPARE(bench.ended->size(), 1);
        // The notification names the stream's address where an input would stand, and the length,
        // 0:02.
        QVERIFY2(bench.notifications.first().body.startsWith(
                     "Recorded 0:02 of http://radio.example/live → "),
                 qPrintable(bench.notifications.first().body));
    }
};

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestRecordingRun)
#include "tst_recordingrun.moc"
