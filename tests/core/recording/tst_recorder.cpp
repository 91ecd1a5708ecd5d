/*
 * Drives Recorder through test doubles and checks what it does for each command and each capture
 * event. Bench builds it over two temporary folders, collects every message and saved path it
 * emits, and starts it in CD stereo. Play runs named steps that move the doubles' clock, issue
 * commands or report capture events. Each test then checks the resulting state, recorded time,
 * capture calls, file names and messages. The cases cover pausing and gaps, limits, refusals,
 * saving with fallback, sound activation, saving in parts, station recording and the recovery of
 * recordings left unsaved.
 */
#include "core/recording/qualitypreset.h"
#include "doubles/recorderondoubles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Call = FakeCapture::Call;

// This is the expected name stem for a recording that Play's record and stop steps place at 21:05
// and 21:47.
const QString kBase = QStringLiteral("TandixRecording_03-14-2006_21-05to21-47");

// Only the kind is set, and every other field keeps its default until the test fills it in.
CaptureEvent Event(CaptureEvent::Kind kind) {
    CaptureEvent event;
    event.kind = kind;
    return event;
}

// Turns the capture calls into one space-separated string, so that a whole sequence compares in a
// single QCOMPARE. kNames is indexed by the Call value, so its order must follow the Call
// enumerators. An empty list gives an empty string.
QString CallNames(const QList<Call>& calls) {
    static const char* const kNames[] = {"open", "start", "pause",  "resume",
                                         "stop", "save",  "discard"};
    QStringList names;
    for (Call call : calls)
        names << kNames[int(call)];
    return names.join(' ');
}

// A recorder on test doubles, with a recording folder and a rescue folder.
struct Bench : RecorderOnDoubles {
    // QTemporaryDir deletes the folder and its contents when the bench is destroyed, so each test
    // starts with empty folders.
    QTemporaryDir dir;
    // Holds every message the recorder emitted, in order, with its severity. lastMessage reads the
    // final one and gives an empty string when there is none.
    QList<std::pair<QString, MessageSeverity>> messages;
    // Holds the paths reported by the saved signal, one for each save that completed.
    QStringList saved;

    // The rescue folder reaches the recorder as a callable built from dir, rather than as a path
    // fixed when the bench is made.
    Bench() : RecorderOnDoubles([this] { return rescue(); }) {
        // Both subfolders must exist before any save. Every test starts from the recording folder
        // and CD stereo unless it sets something else.
        QDir(dir.path()).mkpath("recordings");
        QDir(dir.path()).mkpath("rescue");
        recorder.SetFolder(folder());
        recorder.SetFormat(FormatFor(Quality::CD, true));
        QObject::connect(&recorder, &Recorder::message,
                         [this](const QString& text, MessageSeverity severity) {
                             messages.append({text, severity});
                         });
        QObject::connect(&recorder, &Recorder::saved,
                         [this](const QString& path) { saved << path; });
    }
    QString folder() const { return dir.filePath("recordings"); }
    QString rescue() const { return dir.filePath("rescue"); }
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().first; }

    // Steps by name, and "+N" to let N milliseconds pass.
    void Play(const QStringList& steps) {
        for (const QString& step : steps) {
            if (step.startsWith('+')) {
                // A "+N" step moves only the monotonic clock of the doubles. The wall time changes
                // only at record and stop, so the time in file names does not depend on how many
                // milliseconds a script lets pass.
                clock.monotonicMs += step.mid(1).toLongLong();
            } else if (step.startsWith("late")) {
                // A "lateN" step makes the input deliver its first sound N ms late. For example,
                // "late1500" followed by "+4000" leaves 4000 − 1500 = 2500 ms recorded.
                capture.lateMs = step.mid(4).toLongLong();
            } else if (step == "record") {
                // Setting the wall time just before Record fixes the start in the file name at
                // 21:05.
                clock.now.setTime(QTime(21, 5));
                recorder.Record();
            } else if (step == "pause") {
                recorder.Pause();
            } else if (step == "resume") {
                recorder.Resume();
            } else if (step == "lost") {
                capture.Report(Event(CaptureEvent::Kind::ServerLost));
            } else if (step == "back") {
                capture.Report(Event(CaptureEvent::Kind::ServerBack));
            } else if (step == "stop") {
                // The end time is fixed at 21:47 as well, so every record and stop pair in one
                // test produces the same base name.
                clock.now.setTime(QTime(21, 47));
                recorder.Stop();
            } else if (step == "tick") {
                recorder.Tick();
            } else {
                // QFAIL returns from Play and marks the test failed, so a misspelled step cannot
                // pass unnoticed.
                QFAIL(qPrintable("unknown step " + step));
            }
        }
    }
};

} // namespace

// These registrations let the enums and AudioFormat be QTest columns and be read back with QFETCH.
Q_DECLARE_METATYPE(RecorderState)
Q_DECLARE_METATYPE(Encoding)
Q_DECLARE_METATYPE(Quality)
Q_DECLARE_METATYPE(AudioFormat)

class TestRecorder : public QObject {
    Q_OBJECT

  private slots:
    // Each row gives a step script and what must hold after it: the state, the recorded time in
    // ms, the capture calls in order, and whether sleep is held. In the "paused time left out"
    // row, 1000 ms before the pause plus 1000 ms after the resume make 2000 ms, and the 5000 ms
    // paused do not count.
    void commandsGiveTheirStateTimeAndCalls_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<RecorderState>("state");
        QTest::addColumn<qint64>("recordedMs");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<bool>("sleepHeld");
        QTest::newRow("recording") << QStringList{"record", "+2500"} << RecorderState::Recording
                                   << qint64(2500) << "open start" << true;
        QTest::newRow("paused time left out")
            << QStringList{"record", "+1000", "pause", "+5000", "resume", "+1000"}
            << RecorderState::Recording << qint64(2000) << "open start pause resume" << true;
        QTest::newRow("paused") << QStringList{"record", "+1000", "pause", "+5000"}
                                << RecorderState::Paused << qint64(1000) << "open start pause"
                                << false;
        // A lost server and its return produce no capture calls. The 3000 ms gap is left out, so
        // 1000 + 1000 = 2000 ms are recorded.
        QTest::newRow("server gap left out")
            << QStringList{"record", "+1000", "lost", "+3000", "back", "+1000"}
            << RecorderState::Recording << qint64(2000) << "open start" << true;
        // Here the gap and the pause overlap, and only the 1000 ms before the loss and the 500 ms
        // after the resume count, which makes 1500 ms.
        QTest::newRow("gap that ends while paused")
            << QStringList{"record", "+1000", "lost", "pause", "+3000", "back", "resume", "+500"}
            << RecorderState::Recording << qint64(1500) << "open start pause resume" << true;
        // The time is the file's: an input that delivers its first sound late
        // has recorded less than the clock says.
        QTest::newRow("input late to deliver")
            << QStringList{"late1500", "record", "+4000"} << RecorderState::Recording
            << qint64(2500) << "open start" << true;
        // Once the recording is saved and the recorder is idle again, the recorded time reads 0
        // and sleep is released.
        QTest::newRow("stopped and saved")
            << QStringList{"record", "+1000", "stop"} << RecorderState::Idle << qint64(0)
            << "open start stop save" << false;
        QTest::newRow("stop while paused saves")
            << QStringList{"record", "pause", "stop"} << RecorderState::Idle << qint64(0)
            << "open start pause stop save" << false;
        // With nothing recording, these commands reach the capture not at all.
        QTest::newRow("pause and stop while idle do nothing")
            << QStringList{"pause", "resume", "stop"} << RecorderState::Idle << qint64(0) << ""
            << false;
        // The second Record opens nothing new. No time passed, so 0 ms are recorded.
        QTest::newRow("record while recording does nothing")
            << QStringList{"record", "record"} << RecorderState::Recording << qint64(0)
            << "open start" << true;
    }

    void commandsGiveTheirStateTimeAndCalls() {
        QFETCH(QStringList, steps);
        QFETCH(RecorderState, state);
        QFETCH(qint64, recordedMs);
        QFETCH(QString, calls);
        QFETCH(bool, sleepHeld);
        // Each row gets a fresh bench, so no calls or clock time carry over from an earlier row.
        Bench bench;
        bench.Play(steps);
        QCOMPARE(bench.recorder.state(), state);
        QCOMPARE(bench.recorder.RecordedMs(), recordedMs);
        QCOMPARE(CallNames(bench.capture.calls), calls);
        QCOMPARE(bench.sleep.held, sleepHeld);
    }

    // The input and format set before Record are exactly what the capture is given when it opens,
    // each once.
    void theRecordingIsOpenedInItsFormatAndInput() {
        Bench bench;
        bench.recorder.SetInput("mic");
        bench.recorder.SetFormat(FormatFor(Quality::Radio, false));
        bench.Play({"record"});
        QCOMPARE(bench.capture.formats, QList<AudioFormat>{FormatFor(Quality::Radio, false)});
        QCOMPARE(bench.capture.inputs, QStringList{"mic"});
    }

    // All three recordings share one time span. The second and third therefore take the suffixes B
    // and C instead of replacing the first, and no message is given for it.
    void namesNeverOverwrite() {
        Bench bench;
        for (int i = 0; i < 3; ++i)
            bench.Play({"record", "stop"});
        QCOMPARE(bench.saved, (QStringList{bench.folder() + "/" + kBase + ".wav",
                                           bench.folder() + "/" + kBase + "B.wav",
                                           bench.folder() + "/" + kBase + "C.wav"}));
        QCOMPARE(bench.recorder.lastRecordingName(), kBase + "C.wav");
        QVERIFY(bench.messages.isEmpty());
    }

    // Each row gives a limit in minutes and how many milliseconds late the tick that crosses it
    // comes.
    void theLimitStopsTheRecordingAtItsTime_data() {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<qint64>("lateMs");
        QTest::newRow("on time") << 1.0 << qint64(0);
        // A tick that comes late stops the recording then.
        QTest::newRow("late tick") << 1.0 << qint64(2300);
        QTest::newRow("fraction of a minute") << 0.5 << qint64(0);
    }

    void theLimitStopsTheRecordingAtItsTime() {
        QFETCH(double, minutes);
        QFETCH(qint64, lateMs);
        Bench bench;
        bench.recorder.SetLimitMinutes(minutes);
        QSignalSpy elapsed(&bench.recorder, &Recorder::elapsedChanged);
        QSignalSpy limit(&bench.recorder, &Recorder::limitReached);
        // The script runs to one second short of the limit and ticks. With one minute that is
        // 60000 − 1000 = 59000 ms, and the recorder must still be recording.
        bench.Play({"record", "+" + QString::number(qint64(minutes * 60000) - 1000), "tick"});
        QCOMPARE(bench.recorder.state(), RecorderState::Recording);
        // The next tick, 1000 + lateMs later, passes the limit and stops and saves once. The last
        // elapsed value is the rounded seconds actually reached. For the late tick, 60 + 2.3 + 0.5
        // truncates to 62, and half a minute gives 30.
        bench.Play({"+" + QString::number(1000 + lateMs), "tick"});
        QCOMPARE(bench.recorder.state(), RecorderState::Idle);
        QCOMPARE(limit.size(), 1);
        QCOMPARE(bench.saved.size(), 1);
        QCOMPARE(elapsed.last().at(0).toInt(), int(minutes * 60 + lateMs / 1000.0 + 0.5));
    }

    void anInputThatStopsDeliveringStillEndsALimitedRecording() {
        Bench bench;
        bench.capture.clock = nullptr; // no sound arrives at all
        bench.recorder.SetLimitMinutes(1);
        QSignalSpy limit(&bench.recorder, &Recorder::limitReached);
        // With no sound delivered, 65 s of clock time do not yet stop a one-minute recording, and
        // its elapsed time stays 0. Another 5 s do stop it, and what it holds is still saved.
        bench.Play({"record", "+65000", "tick"});
        QCOMPARE(bench.recorder.state(), RecorderState::Recording);
        QCOMPARE(bench.recorder.elapsedSeconds(), 0);
        bench.Play({"+5000", "tick"});
        QCOMPARE(bench.recorder.state(), RecorderState::Idle);
        QCOMPARE(limit.size(), 1);
        QCOMPARE(bench.saved.size(), 1);
    }

    void anUnattendedRecordingFinishesTheRunOnceSaved() {
        Bench bench;
        // holdSaves keeps the save pending until FinishSave. That lets the test see the Saving
        // state and check that finished waits for the save to complete.
        bench.capture.holdSaves = true;
        bench.recorder.SetUnattended(true);
        QSignalSpy finished(&bench.recorder, &Recorder::finished);
        bench.Play({"record", "stop"});
        QCOMPARE(bench.recorder.state(), RecorderState::Saving);
        QCOMPARE(finished.size(), 0);
        bench.capture.FinishSave();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(bench.saved.size(), 1);
    }

    // While a save is pending, Record returns false, and pause and stop add no capture calls. Each
    // progress report is passed on as one saveProgress signal.
    void whileSavingNothingElseStarts() {
        Bench bench;
        bench.capture.holdSaves = true;
        QSignalSpy progress(&bench.recorder, &Recorder::saveProgress);
        bench.Play({"record", "stop"});
        bench.capture.Progress(40);
        QVERIFY(!bench.recorder.Record());
        bench.Play({"pause", "stop"});
        QCOMPARE(CallNames(bench.capture.calls), "open start stop save");
        QCOMPARE(progress.size(), 1);
        bench.capture.FinishSave();
        QCOMPARE(bench.recorder.state(), RecorderState::Idle);
        // Once the save finishes, the recorder is idle again and Record succeeds.
        QVERIFY(bench.recorder.Record());
    }

    // Each row names the capture call that fails, the error, the detail text the capture gives,
    // and the full message expected. The write error quotes its detail in parentheses, while the
    // refused connection's detail does not appear in its message.
    void aRefusedRecordStaysIdleAndSaysWhy_data() {
        QTest::addColumn<int>("refusedCall");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("message");
        QTest::newRow("no server")
            << int(Call::Start) << int(CaptureError::NoAudioServer) << "Connection refused"
            << "Recording could not start: the audio server cannot be reached. Check that the "
               "sound system is running.";
        QTest::newRow("scratch folder unusable")
            << int(Call::Start) << int(CaptureError::WriteFailed) << "/x/unsaved: Not a directory"
            << "Recording could not start: the recording could not be written (/x/unsaved: Not a "
               "directory).";
        QTest::newRow("format") << int(Call::Open) << int(CaptureError::UnsupportedFormat) << ""
                                << "Recording could not start: unsupported recording format. "
                                   "Check that the sound system is running.";
    }

    void aRefusedRecordStaysIdleAndSaysWhy() {
        QFETCH(int, refusedCall);
        QFETCH(int, error);
        QFETCH(QString, detail);
        QFETCH(QString, message);
        Bench bench;
        // answers makes the named call fail with this error, and errorDetail is the text that goes
        // with it.
        bench.capture.answers[Call(refusedCall)] = CaptureError(error);
        bench.capture.errorDetail = detail;
        QSignalSpy states(&bench.recorder, &Recorder::stateChanged);
        QVERIFY(!bench.recorder.Record());
        QCOMPARE(bench.recorder.state(), RecorderState::Idle);
        // A refused Record changes no state, emits no stateChanged and leaves sleep released.
        QCOMPARE(states.size(), 0);
        QVERIFY(!bench.sleep.held);
        QCOMPARE(bench.lastMessage(), message);
    }

    // The fake clock is never advanced here. finished therefore has to arrive while
    // QSignalSpy::wait runs the event loop, within 10 s of real time, even though recording never
    // started.
    void anUnattendedRunThatCannotRecordFinishesAtItsMinutes() {
        Bench bench;
        bench.capture.answers[Call::Start] = CaptureError::NoAudioServer;
        bench.recorder.SetUnattended(true);
        bench.recorder.SetLimitMinutes(0.001); // 60 ms
        QSignalSpy finished(&bench.recorder, &Recorder::finished);
        bench.recorder.Record();
        QVERIFY(finished.wait(10000));
    }

    // savedIn names the folder the file should land in, and an empty value means it stays unsaved
    // and kept. In message, %F and %R stand for the two folder paths.
    void saveFallsBackToTheRescueFolder_data() {
        QTest::addColumn<bool>("folderChosen");
        QTest::addColumn<int>("folderAnswer");
        QTest::addColumn<int>("rescueAnswer");
        QTest::addColumn<QString>("savedIn"); // "folder", "rescue" or "" (kept)
        QTest::addColumn<QString>("message"); // %F folder, %R rescue
        QTest::newRow("folder takes it")
            << true << int(CaptureError::None) << int(CaptureError::None) << "folder"
            << "";
        QTest::newRow("no folder chosen")
            << false << int(CaptureError::None) << int(CaptureError::None) << "rescue"
            << "No folder for recordings has been chosen. The recording was saved as "
               "\"%R/" +
                   kBase + ".wav\".";
        QTest::newRow("folder refuses")
            << true << int(CaptureError::CannotSave) << int(CaptureError::None) << "rescue"
            << "It could not be saved in \"%F\": the file cannot be written there. The recording "
               "was saved as \"%R/" +
                   kBase + ".wav\".";
        QTest::newRow("both refuse")
            << true << int(CaptureError::WriteFailed) << int(CaptureError::CannotSave) << ""
            << "It could not be saved in \"%F\": the recording could not be written. It could "
               "not be saved in \"%R\" either: the file cannot be written there. The recording "
               "is kept, and offered again the next time Tandix Audio Recorder starts.";
    }

    void saveFallsBackToTheRescueFolder() {
        QFETCH(bool, folderChosen);
        QFETCH(int, folderAnswer);
        QFETCH(int, rescueAnswer);
        QFETCH(QString, savedIn);
        QFETCH(QString, message);
        Bench bench;
        if (!folderChosen)
            bench.recorder.SetFolder({});
        // saveAnswers makes a save into that folder end with the given error. Both folders get an
        // answer, so each row decides where the file lands.
        bench.capture.saveAnswers[bench.folder()] = CaptureError(folderAnswer);
        bench.capture.saveAnswers[bench.rescue()] = CaptureError(rescueAnswer);
        bench.Play({"record", "stop"});
        QCOMPARE(bench.recorder.state(), RecorderState::Idle);
        // where is only read when savedIn is not empty.
        const QString where = savedIn == "folder" ? bench.folder() : bench.rescue();
        QCOMPARE(bench.saved,
                 savedIn.isEmpty() ? QStringList() : QStringList{where + "/" + kBase + ".wav"});
        QCOMPARE(bench.lastMessage(),
                 message.replace("%F", bench.folder()).replace("%R", bench.rescue()));
        // The last recording name is the plain base name in every row, including the row where
        // nothing could be saved.
        QCOMPARE(bench.recorder.lastRecordingName(), kBase + ".wav");
    }

    // The capture reports 3600 ms recorded when the disk fills. The message shows this as :04, not
    // :03, and the part recorded up to then is saved once.
    void aFullDiskStopsAndSavesWhatWasRecorded() {
        Bench bench;
        bench.Play({"record", "+4000"});
        CaptureEvent full = Event(CaptureEvent::Kind::DiskFull);
        full.recordedMs = 3600;
        full.reason = "No space left on device";
        bench.capture.Report(full);
        QCOMPARE(bench.recorder.state(), RecorderState::Idle);
        QCOMPARE(bench.saved.size(), 1);
        QCOMPARE(bench.lastMessage(),
                 "The disk that holds recordings while they are made is full (No space left on "
                 "device). The recording stopped after :04; that much was kept and saved as \"" +
                     bench.saved.first() + "\".");
    }

    // The 6200 ms gap reads as :06. An empty otherInput means the chosen input was there when the
    // server came back, and a name means recording went on from that input instead.
    void serverGapsAreTold_data() {
        QTest::addColumn<QString>("otherInput");
        QTest::addColumn<QString>("message");
        QTest::newRow("same input")
            << ""
            << "The sound system was lost for :06 during the recording. The recording went "
               "on when it came back; that gap is missing from it.";
        QTest::newRow("input gone")
            << "alsa_input.usb"
            << "The sound system was lost for :06 during the recording. When it came back the "
               "chosen input was gone, so the recording went on from \"alsa_input.usb\"; that "
               "gap is missing from it.";
    }

    void serverGapsAreTold() {
        QFETCH(QString, otherInput);
        QFETCH(QString, message);
        Bench bench;
        // The fake capture's ServerBack event carries the gap's length and any other input in use.
        bench.Play({"record", "lost"});
        CaptureEvent back = Event(CaptureEvent::Kind::ServerBack);
        back.gapMs = 6200;
        back.otherInput = otherInput;
        bench.capture.Report(back);
        QCOMPARE(bench.lastMessage(), message);
    }

    // The server is lost and never reported back before stop. The save still happens, and the
    // message about the loss is the last one, after the save.
    void aServerThatNeverCameBackIsToldAfterTheSave() {
        Bench bench;
        bench.Play({"record", "lost", "stop"});
        QCOMPARE(bench.saved.size(), 1);
        QCOMPARE(bench.lastMessage(),
                 "The sound system was lost during the recording and did not come back. The "
                 "saved file holds the sound up to that moment.");
    }

    void littleRoomIsToldAtTheStart_data() {
        QTest::addColumn<qint64>("freeBytes");
        QTest::addColumn<bool>("told");
        // CD stereo: 176400 bytes a second; without a limit, 10 minutes are expected.
        QTest::newRow("plenty") << qint64(176400) * 600 << false;
        // With 176400 × 300 bytes free there is room for 300 s, which is told as about 5:00. A
        // free space of −1 stands for unknown and gives no warning.
        QTest::newRow("five minutes") << qint64(176400) * 300 << true;
        QTest::newRow("unknown") << qint64(-1) << false;
    }

    void littleRoomIsToldAtTheStart() {
        QFETCH(qint64, freeBytes);
        QFETCH(bool, told);
        Bench bench;
        bench.capture.freeSpace = freeBytes;
        bench.Play({"record"});
        QCOMPARE(bench.recorder.state(), RecorderState::Recording);
        // Little room only warns; the recording goes ahead all the same.
        QCOMPARE(bench.lastMessage().contains("room for only about 5:00 of recording"), told);
    }

    // The rescue folder is renamed and made again between record and stop. The file must still
    // land in the new folder and exist on disk there.
    void theRescueFolderIsDecidedWhenSaving() {
        Bench bench;
        bench.recorder.SetFolder({});
        bench.Play({"record"});
        QDir(bench.dir.path()).rename("rescue", "old rescue");
        QDir(bench.dir.path()).mkpath("rescue");
        bench.Play({"stop"});
        QCOMPARE(bench.saved, QStringList{bench.rescue() + "/" + kBase + ".wav"});
        QVERIFY(QFile::exists(bench.saved.first()));
    }

    // Each row gives an encoding, a preset, the format the capture must be asked for, and the file
    // name expected. WAV and FLAC keep 8-bit. Opus is taken at 12000 Hz and 16-bit, and MP3 turns
    // 8-bit mono into 16-bit.
    void aRecordingIsPlannedInItsFormatWithItsTags_data() {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<Quality>("quality");
        QTest::addColumn<bool>("stereo");
        QTest::addColumn<AudioFormat>("taken");
        QTest::addColumn<QString>("saved");
        QTest::newRow("wav as it is") << Encoding{} << Quality::Telephone << false
                                      << AudioFormat{11025, 1, 8} << kBase + ".wav";
        QTest::newRow("flac keeps 8-bit") << Encoding{FileFormat::Flac, 5} << Quality::Radio
                                          << false << AudioFormat{22050, 1, 8} << kBase + ".flac";
        QTest::newRow("opus at its own rate, 16-bit")
            << Encoding{FileFormat::Opus, 96} << Quality::Telephone << false
            << AudioFormat{12000, 1, 16} << kBase + ".opus";
        QTest::newRow("vorbis") << Encoding{FileFormat::Vorbis, 5} << Quality::CD << true
                                << AudioFormat{44100, 2, 16} << kBase + ".ogg";
        QTest::newRow("mp3 of 8-bit mono is 16-bit")
            << Encoding{FileFormat::Mp3, 192} << Quality::CD << false << AudioFormat{44100, 1, 16}
            << kBase + ".mp3";
    }

    void aRecordingIsPlannedInItsFormatWithItsTags() {
        QFETCH(Encoding, encoding);
        QFETCH(Quality, quality);
        QFETCH(bool, stereo);
        QFETCH(AudioFormat, taken);
        QFETCH(QString, saved);
        Bench bench;
        bench.recorder.SetFormat(FormatFor(quality, stereo));
        bench.recorder.SetEncoding(encoding);
        bench.recorder.SetLimitMinutes(42);
        bench.recorder.SetStationTag("http://radio.example/live");
        bench.recorder.SetStreamTitle("Artist - Song");
        // The clock's date is set to the day in kBase, so the date tag and the file name agree.
        bench.clock.now.setDate(QDate(2006, 3, 14));
        bench.Play({"record", "+1000", "stop"});
        // value(0) yields a default plan if none was recorded, so a missing plan fails a
        // comparison instead of indexing out of range.
        const RecordingPlan plan = bench.capture.plans.value(0);
        QCOMPARE(plan.format, taken);
        QCOMPARE(plan.encoding, encoding);
        // The limit tells the end, so the title is the name the file gets.
        QCOMPARE(plan.tags, (RecordingTags{kBase, "2006-03-14", "http://radio.example/live",
                                           "Artist - Song"}));
        // The file is saved in the recording folder with the ending that belongs to the encoding.
        QCOMPARE(bench.capture.savePaths, QStringList{bench.folder() + "/" + saved});
        QCOMPARE(bench.recorder.lastRecordingName(), saved);
    }

    // Record waits; the sound that comes starts the recording, whose name
    // takes the time of its first sound.
    void aRecordingThatStartsOnSoundWaitsForIt() {
        Bench bench;
        // With a default SoundActivation, Record leaves the recorder in Waiting, and 60 s without
        // sound keep it there.
        bench.recorder.SetActivation(SoundActivation{});
        QSignalSpy states(&bench.recorder, &Recorder::stateChanged);
        bench.Play({"record", "+60000"});
        QCOMPARE(bench.recorder.state(), RecorderState::Waiting);
        QCOMPARE(bench.capture.plans.value(0).activation, SoundActivation{});
        CaptureEvent sound = Event(CaptureEvent::Kind::PartStarted);
        // The first sound is stamped ten minutes after the 21:05 start, so the name begins at
        // 21:15 instead.
        sound.started = bench.clock.now.addSecs(600);
        bench.capture.Report(sound);
        QCOMPARE(bench.recorder.state(), RecorderState::Recording);
        bench.Play({"stop"});
        QCOMPARE(bench.capture.savePaths,
                 QStringList{bench.folder() + "/TandixRecording_03-14-2006_21-15to21-47.wav"});
        QCOMPARE(states.count(), 4); // waiting, recording, saving, idle
    }

    // While waiting, the limit counts by the clock. At 59 s it still waits, and at 60 s it stops
    // and saves although no sound ever came.
    void aWaitingRecordingEndsAtItsMinutesByTheClock() {
        Bench bench;
        bench.recorder.SetActivation(SoundActivation{});
        bench.recorder.SetLimitMinutes(1);
        bench.Play({"record", "+59000", "tick"});
        QCOMPARE(bench.recorder.state(), RecorderState::Waiting);
        bench.Play({"+1000", "tick"});
        QCOMPARE(bench.recorder.state(), RecorderState::Idle);
        QCOMPARE(CallNames(bench.capture.calls), "open start stop save");
    }

    // Each part is saved as it ends, under its own times; the recording goes
    // on. A silence that ends the recording saves what it holds as Stop does.
    void partsAreSavedAsTheyEndAndSilenceEndsTheRecording() {
        Bench bench;
        bench.recorder.SetEncoding({FileFormat::Opus, 96});
        bench.recorder.SetActivation(SoundActivation{-40, 5.0, true});
        QSignalSpy parts(&bench.recorder, &Recorder::partSaved);
        bench.Play({"record"});
        const QDateTime day(QDate(2006, 3, 14), QTime(21, 5));
        // There are two parts, a minute apart and each 30 s long. Each PartEnded saves its part
        // from the unsaved store under the part's own minutes, for example 21-05to21-05, and
        // returns the recorder to Waiting.
        for (int part = 0; part < 2; ++part) {
            CaptureEvent started = Event(CaptureEvent::Kind::PartStarted);
            started.started = day.addSecs(60 * part);
            bench.capture.Report(started);
            QCOMPARE(bench.recorder.state(), RecorderState::Recording);
            CaptureEvent ended = Event(CaptureEvent::Kind::PartEnded);
            ended.path = QStringLiteral("/unsaved/part%1.opus").arg(part);
            ended.started = started.started;
            ended.ended = started.started.addSecs(30);
            bench.capture.Report(ended);
            QCOMPARE(bench.recorder.state(), RecorderState::Waiting);
        }
        const QString name = "/TandixRecording_03-14-2006_21-05to21-05.opus";
        QCOMPARE(bench.unsaved.log,
                 (QStringList{"save /unsaved/part0.opus to " + bench.folder() + name,
                              "save /unsaved/part1.opus to " + bench.folder() +
                                  "/TandixRecording_03-14-2006_21-06to21-06.opus"}));
        QCOMPARE(parts.count(), 2);
        // The silence ending the recording brings the same stop and save calls that Stop brings.
        bench.capture.Report(Event(CaptureEvent::Kind::SilenceEnded));
        QCOMPARE(bench.recorder.state(), RecorderState::Idle);
        QCOMPARE(CallNames(bench.capture.calls), "open start stop save");
    }

    // A station recorded as it is broadcast: its parts are named by the
    // capture and keep the station's ending; a name taken is passed over;
    // activation and split do not apply, and its minutes go by the clock.
    void aStationIsSavedInPartsNamedAfterItsTitles() {
        // Activation and a split are set here, but the plan for a station must carry neither of
        // them.
        Bench bench;
        bench.recorder.SetActivation(SoundActivation{});
        bench.recorder.SetSplit({SplitRule::Kind::Minutes, 1});
        bench.recorder.SetStationSource(StationSource{"http://radio.example/live", true});
        bench.recorder.SetLimitMinutes(10);
        // A file already exists under the second title, so that part must be saved with " (2)"
        // added to its name.
        QFile taken(bench.folder() + "/Artist B - Two.aac");
        QVERIFY(taken.open(QIODevice::WriteOnly));
        bench.Play({"record"});
        QCOMPARE(bench.recorder.state(), RecorderState::Recording);
        const RecordingPlan plan = bench.capture.plans.value(0);
        QCOMPARE(plan.station, (StationSource{"http://radio.example/live", true}));
        QVERIFY(!plan.activation);
        QCOMPARE(plan.split, SplitRule{});

        const QDateTime day(QDate(2006, 3, 14), QTime(21, 5));
        const QStringList names{"Artist A - One (incomplete)", "Artist B - Two",
                                "Artist C - Three (incomplete)"};
        for (int part = 0; part < 3; ++part) {
            CaptureEvent started = Event(CaptureEvent::Kind::PartStarted);
            started.started = day.addSecs(180 * part);
            // Each part starts with the "(incomplete)" name. The first two end with their final
            // names, while the third only starts and is still open at the limit.
            started.name = names[part].section(" (", 0, 0) + " (incomplete)";
            started.ending = "aac";
            bench.capture.Report(started);
            if (part == 2)
                break;
            CaptureEvent ended = Event(CaptureEvent::Kind::PartEnded);
            ended.path = QStringLiteral("/unsaved/part%1.aac").arg(part);
            ended.started = started.started;
            ended.ended = started.started.addSecs(180);
            ended.name = names[part];
            ended.ending = "aac";
            bench.capture.Report(ended);
        }
        // The message for a lost connection must give its reason and the retry delay, with 4000 ms
        // shown as 4 s.
        CaptureEvent lost = Event(CaptureEvent::Kind::ConnectionLost);
        lost.reason = "the server closed the connection";
        lost.retryMs = 4000;
        bench.capture.Report(lost);
        QVERIFY2(bench.lastMessage().contains("the server closed the connection") &&
                     bench.lastMessage().contains("4 s"),
                 qPrintable(bench.lastMessage()));
        // Ten minutes by the clock, however long the station was away.
        bench.Play({"+600000", "tick"});
        QCOMPARE(bench.recorder.state(), RecorderState::Idle);
        // The two ended parts went through the unsaved store. The third, still open at the limit,
        // is saved by the capture under its started name.
        QCOMPARE(bench.unsaved.log,
                 (QStringList{
                     "save /unsaved/part0.aac to " + bench.folder() + "/" + names[0] + ".aac",
                     "save /unsaved/part1.aac to " + bench.folder() + "/Artist B - Two (2).aac"}));
        QCOMPARE(bench.capture.savePaths, QStringList{bench.folder() + "/" + names[2] + ".aac"});
    }

    void aPartThatCannotBeSavedIsKeptAndSaid() {
        Bench bench;
        // refusal makes every save from the unsaved store fail with this text. The part is then
        // kept, the message says it will be offered again, and recording goes on.
        bench.unsaved.refusal = "No space left on device";
        bench.recorder.SetSplit({SplitRule::Kind::Minutes, 30});
        bench.Play({"record"});
        CaptureEvent ended = Event(CaptureEvent::Kind::PartEnded);
        ended.path = "/unsaved/part.wav";
        // The chained assignment gives the part the same start and end time.
        ended.started = ended.ended = bench.clock.now;
        bench.capture.Report(ended);
        QVERIFY2(bench.lastMessage().contains("No space left on device") &&
                     bench.lastMessage().contains("offered again"),
                 qPrintable(bench.lastMessage()));
        QCOMPARE(bench.recorder.state(), RecorderState::Recording);
    }

    // Each in the format it was recorded in, which its ending tells; a name
    // taken in that format is passed over.
    void unattendedRecoverySavesIntoTheRecordingFolderElseTheRescueFolder_data() {
        QTest::addColumn<QString>("ending");
        QTest::newRow("WAV") << "wav";
        QTest::newRow("FLAC") << "flac";
        QTest::newRow("MP3") << "mp3";
    }

    void unattendedRecoverySavesIntoTheRecordingFolderElseTheRescueFolder() {
        QFETCH(QString, ending);
        Bench bench;
        // A file with this name already exists in the recording folder, so recovery must take the
        // B suffix in the same format.
        const QString base = "TandixRecording_03-14-2006_09-00to09-30_recovered";
        QFile taken(bench.folder() + "/" + base + "." + ending);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        const UnsavedRecordings::Recording left{"/unsaved/a." + ending,
                                                QDateTime(QDate(2006, 3, 14), QTime(9, 0)),
                                                QDateTime(QDate(2006, 3, 14), QTime(9, 30)), 1000};
        bench.unsaved.recordings = {left};
        bench.recorder.SaveUnsavedRecordings();
        QCOMPARE(bench.unsaved.log, QStringList{"save /unsaved/a." + ending + " to " +
                                                bench.folder() + "/" + base + "B." + ending});
        bench.unsaved.log.clear();
        bench.unsaved.recordings = {left};
        // The folder now points at a path that was never created. The save falls back to the
        // rescue folder, where the name is free and so takes no suffix.
        bench.recorder.SetFolder(bench.dir.filePath("missing"));
        bench.recorder.SaveUnsavedRecordings();
        QVERIFY(bench.unsaved.log.value(0).endsWith(" to " + bench.rescue() + "/" + base + "." +
                                                    ending));
    }
};

QTEST_GUILESS_MAIN(TestRecorder)
#include "tst_recorder.moc"
