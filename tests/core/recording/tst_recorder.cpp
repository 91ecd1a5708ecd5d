#include "core/recording/recordingcycle.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(RecordingState)
Q_DECLARE_METATYPE(SavedRecording::Where)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

const QDateTime kStart(QDate(2006, 3, 14), QTime(21, 5));
const QDateTime kStop(QDate(2006, 3, 14), QTime(21, 47));
const QString kBase = QStringLiteral("TandixRecording_03-14-2006_21-05to21-47");

// A cycle on a device that logs what it is sent and answers from a table,
// with a monotonic clock the test moves.
struct Bench {
    QStringList commands;
    QHash<QString, DeviceError> answers;
    qint64 ms = 0;
    RecordingCycle cycle{[this](const QString& command) {
                             commands << command;
                             return answers.value(command, DeviceError::None);
                         },
                         [this] { return ms; }};

    void Record(const std::optional<QualityPreset>& preset = std::nullopt) {
        cycle.BeginRecord(kStart, preset);
        cycle.StartRecording();
    }
    // Steps by name, and "+N" to let N milliseconds pass.
    void Play(const QStringList& steps, const QString& folder = QString()) {
        for (const QString& step : steps) {
            if (step.startsWith('+'))
                ms += step.mid(1).toLongLong();
            else if (step == "prepare")
                cycle.Prepare();
            else if (step == "record")
                Record(PresetFor(Quality::CD, true));
            else if (step == "record plain")
                Record();
            else if (step == "pause")
                cycle.Pause();
            else if (step == "resume")
                cycle.Resume();
            else if (step == "lost")
                cycle.ServerLost();
            else if (step == "back")
                cycle.ServerBack();
            else if (step == "stop")
                cycle.Stop();
            else if (step == "save")
                cycle.Save(kStop, folder, folder);
            else
                QFAIL(qPrintable("unknown step " + step));
        }
    }
};

} // namespace

class TestRecordingCycle : public QObject {
    Q_OBJECT

  private slots:
    // The commands of the last step, and the state it leaves.
    void eachStepSendsItsCommands_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<RecordingState>("state");
        const QString close = "close all";
        const QString open = "open new type waveaudio alias capture";
        QTest::newRow("prepare") << QStringList{"prepare"}
                                 << QStringList{close, open, "set capture time format ms"}
                                 << RecordingState::Idle;
        QTest::newRow("record with a quality")
            << QStringList{"record"}
            << QStringList{close, open,
                           "set capture   format tag 1 channels 2 samplespersec 44100 "
                           "bytespersec 176400 alignment 4 bitspersample 16",
                           "seek capture to start", "record capture"}
            << RecordingState::Recording;
        QTest::newRow("record without a quality")
            << QStringList{"record plain"}
            << QStringList{close, open, "seek capture to start", "record capture"}
            << RecordingState::Recording;
        QTest::newRow("pause") << QStringList{"record", "pause"} << QStringList{"pause capture"}
                               << RecordingState::Paused;
        QTest::newRow("resume") << QStringList{"record", "pause", "resume"}
                                << QStringList{"record capture"} << RecordingState::Recording;
        QTest::newRow("stop") << QStringList{"record", "stop"} << QStringList{"stop capture"}
                              << RecordingState::Stopping;
        QTest::newRow("stop while paused")
            << QStringList{"record", "pause", "stop"} << QStringList{"stop capture"}
            << RecordingState::Stopping;
        QTest::newRow("save") << QStringList{"record", "stop", "save"}
                              << QStringList{"save capture FOLDER/" + kBase + ".wav",
                                             "close capture"}
                              << RecordingState::Stopping;
    }

    void eachStepSendsItsCommands() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, commands);
        QFETCH(RecordingState, state);
        QTemporaryDir folder;
        Bench bench;
        bench.Play(steps.mid(0, steps.size() - 1), folder.path());
        bench.commands.clear();
        bench.Play({steps.last()}, folder.path());
        QCOMPARE(bench.commands, commands.replaceInStrings("FOLDER", folder.path()));
        QCOMPARE(bench.cycle.state(), state);
    }

    // Recorded time runs from the monotonic clock, less pauses and the time
    // the audio server was away, and shows as the nearest whole second.
    void recordedTimeLeavesOutPausesAndGaps_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<qint64>("recordedMs");
        QTest::addColumn<int>("seconds");
        QTest::newRow("pause") << QStringList{"record",   "+10400", "pause",
                                              "+3600000", "resume", "+4600"}
                               << qint64(15000) << 15;
        QTest::newRow("gap") << QStringList{"record", "+3000", "lost", "+7000", "back", "+2000"}
                             << qint64(5000) << 5;
        QTest::newRow("resumed during a gap, counted from its end")
            << QStringList{"record", "+1000",  "pause", "+500", "lost",
                           "+500",   "resume", "+4000", "back", "+1000"}
            << qint64(2000) << 2;
        QTest::newRow("back during a pause counts nothing")
            << QStringList{"record", "+1000", "pause", "lost", "+1000", "back", "+5000"}
            << qint64(1000) << 1;
        QTest::newRow("below half a second rounds down")
            << QStringList{"record", "+59499"} << qint64(59499) << 59;
        QTest::newRow("half a second rounds up")
            << QStringList{"record", "+59500"} << qint64(59500) << 60;
    }

    void recordedTimeLeavesOutPausesAndGaps() {
        QFETCH(QStringList, steps);
        QFETCH(qint64, recordedMs);
        QFETCH(int, seconds);
        Bench bench;
        bench.ms = 123456; // the clock's zero is not the recording's
        bench.Play(steps);
        QCOMPARE(bench.cycle.RecordedMs(), recordedMs);
        QVERIFY(!bench.cycle.Tick(std::nullopt));
        QCOMPARE(bench.cycle.elapsedSeconds(), seconds);
    }

    void theTickStopsAtTheChosenMinutes_data() {
        QTest::addColumn<std::optional<double>>("minutes");
        QTest::addColumn<qint64>("recordedMs");
        QTest::addColumn<bool>("stop");
        QTest::newRow("none chosen") << std::optional<double>() << qint64(3600000) << false;
        QTest::newRow("second before") << std::optional<double>(1) << qint64(59499) << false;
        QTest::newRow("its second") << std::optional<double>(1) << qint64(59500) << true;
        QTest::newRow("past it") << std::optional<double>(1) << qint64(71000) << true;
        QTest::newRow("1000 minutes")
            << std::optional<double>(1000) << qint64(60000 * 1000 - 501) << false;
    }

    void theTickStopsAtTheChosenMinutes() {
        QFETCH(std::optional<double>, minutes);
        QFETCH(qint64, recordedMs);
        QFETCH(bool, stop);
        Bench bench;
        bench.Record();
        bench.ms += recordedMs;
        QCOMPARE(bench.cycle.Tick(minutes), stop);
    }

    // Commands that arrive while Stop saves wait, in order, and the cycle
    // ends the stop idle with the saved name and a count back at zero.
    void commandsWaitForTheStopToFinish() {
        QTemporaryDir folder;
        Bench bench;
        bench.Record();
        bench.ms += 5000;
        QVERIFY(!bench.cycle.Tick(std::nullopt));
        QStringList ran;
        bench.cycle.Stop();
        bench.cycle.Run([&] { ran << "a"; });
        bench.cycle.Save(kStop, folder.path(), folder.path());
        bench.cycle.Run([&] { ran << "b"; });
        QVERIFY(ran.isEmpty());
        QVERIFY(!bench.cycle.closeAfterStop());
        bench.cycle.CloseAfterStop();

        const QList<RecordingCycle::Command> heldBack = bench.cycle.FinishStop();
        QVERIFY(ran.isEmpty());
        for (const auto& command : heldBack)
            command();
        QCOMPARE(ran, QStringList({"a", "b"}));
        QCOMPARE(bench.cycle.state(), RecordingState::Idle);
        QVERIFY(bench.cycle.closeAfterStop());
        QCOMPARE(bench.cycle.lastRecordingName(), kBase + ".wav");
        QCOMPARE(bench.cycle.elapsedSeconds(), 0);
        QCOMPARE(bench.cycle.RecordedMs(), qint64(0));
        bench.cycle.Run([&] { ran << "c"; });
        QCOMPARE(ran.last(), QString("c"));
        QVERIFY(bench.cycle.FinishStop().isEmpty());
    }

    void aRefusedRecordLeavesTheCycleIdle() {
        Bench bench;
        bench.answers["record capture"] = DeviceError::NoAudioServer;
        bench.cycle.BeginRecord(kStart, std::nullopt);
        QCOMPARE(bench.cycle.StartRecording(), DeviceError::NoAudioServer);
        QCOMPARE(bench.cycle.state(), RecordingState::Idle);
        bench.ms += 5000;
        QCOMPARE(bench.cycle.RecordedMs(), qint64(0));
        bool ran = false;
        bench.cycle.Run([&] { ran = true; });
        QVERIFY(ran);
    }

    // A folder that cannot take the recording passes it to the rescue folder;
    // when neither can, the device keeps it.
    void saveFallsBackToTheRescueFolder_data() {
        QTest::addColumn<bool>("folderChosen");
        QTest::addColumn<DeviceError>("folderAnswer");
        QTest::addColumn<DeviceError>("rescueAnswer");
        QTest::addColumn<SavedRecording::Where>("where");
        using Where = SavedRecording::Where;
        QTest::newRow("folder") << true << DeviceError::None << DeviceError::None << Where::Folder;
        QTest::newRow("nothing recorded still closes")
            << true << DeviceError::NothingRecorded << DeviceError::None << Where::Folder;
        QTest::newRow("folder refuses")
            << true << DeviceError::CannotSave << DeviceError::None << Where::Rescue;
        QTest::newRow("no folder")
            << false << DeviceError::CannotSave << DeviceError::None << Where::Rescue;
        QTest::newRow("both refuse")
            << true << DeviceError::WriteFailed << DeviceError::CannotSave << Where::Kept;
    }

    void saveFallsBackToTheRescueFolder() {
        QFETCH(bool, folderChosen);
        QFETCH(DeviceError, folderAnswer);
        QFETCH(DeviceError, rescueAnswer);
        QFETCH(SavedRecording::Where, where);
        QTemporaryDir dir;
        const QString folder = folderChosen ? dir.filePath("recordings") : QString();
        const QString rescue = dir.filePath("rescue");
        const QString inFolder = "save capture " + folder + "/" + kBase + ".wav";
        const QString inRescue = "save capture " + rescue + "/" + kBase + ".wav";
        Bench bench;
        bench.answers[inFolder] = folderAnswer;
        bench.answers[inRescue] = rescueAnswer;
        bench.Record();
        bench.cycle.Stop();
        bench.commands.clear();

        const SavedRecording saved = bench.cycle.Save(kStop, folder, rescue);
        QCOMPARE(saved.where, where);
        QCOMPARE(saved.name, kBase);
        QCOMPARE(saved.answer, folderAnswer);
        QCOMPARE(saved.rescueAnswer, rescueAnswer);
        QStringList sent;
        if (folderChosen)
            sent << inFolder;
        if (where != SavedRecording::Where::Folder)
            sent << inRescue;
        if (where != SavedRecording::Where::Kept)
            sent << "close capture";
        QCOMPARE(bench.commands, sent);
        const QString path = where == SavedRecording::Where::Folder ? folder + "/" + kBase + ".wav"
                                                                    : rescue + "/" + kBase + ".wav";
        QCOMPARE(bench.cycle.lastSavedPath(), where == SavedRecording::Where::Kept ? "" : path);
        bench.cycle.FinishStop();
        QCOMPARE(bench.cycle.lastRecordingName(), kBase + ".wav");
    }
};

QTEST_GUILESS_MAIN(TestRecordingCycle)
#include "tst_recordingcycle.moc"
