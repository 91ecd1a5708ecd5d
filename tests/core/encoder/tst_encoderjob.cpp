// The conversion of a saved recording to MP3 on a fake program runner: the
// encoder is asked to convert exactly that file, with the saved options, and
// how the encoder ends becomes the user's message.
#include "core/encoder/encoderjob.h"
#include "doubles/fakeprogramrunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Kind = ProgramRunner::End::Kind;

namespace {

// True only when the file opened and every byte was written; an existing file is overwritten.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A job on a fake runner, with the settings and the encoder in one folder.
struct Bench {
    QTemporaryDir dir;
    // Records each program run the job asks for; its Finish ends a recorded run by index.
    FakeProgramRunner runner;
    // Held by pointer so a test can destroy the job while a run is still pending.
    std::unique_ptr<EncoderJob> job;
    QList<EncoderJob::Result> results;
    // Whether the job still reported running at the moment each result arrived, one entry per
    // result.
    QList<bool> runningWhenFinished;

    // The encoder lies beside the settings; with `encoderFolders` (in the
    // bench's folder) it is looked for there instead, and is in none of them.
    explicit Bench(const QStringList& encoderFolders = {}) {
        ProgramFolders folders = ProgramFolders::Beside(dir.path());
        if (encoderFolders.isEmpty()) {
            // Makes the encoder file exist in the bench folder, where the default lookup finds it.
            WriteFile(Encoder(), "#!/bin/sh\n");
        } else {
            // Replaces the default encoder folder with the given ones, which are never created, so
            // the lookup finds nothing.
            folders.encoder.clear();
            for (const QString& folder : encoderFolders)
                folders.encoder << dir.filePath(folder);
        }
        job = std::make_unique<EncoderJob>(runner, folders);
        // The job is the context object, so the handler goes with the job when it is destroyed and
        // a later end reaches no result list.
        QObject::connect(job.get(), &EncoderJob::finished, job.get(),
                         [this](const EncoderJob::Result& result) {
                             results.append(result);
                             runningWhenFinished.append(job->running());
                         });
    }
    QString Encoder() const { return dir.filePath("bladeenc"); }
    // A saved recording in `folder`, made if need be.
    QString Recording(const QString& folder, const QString& name) const {
        QDir(dir.path()).mkpath(folder);
        const QString path = dir.filePath(folder + "/" + name);
        WriteFile(path, "RIFF");
        return path;
    }
};

} // namespace

class TestEncoderJob : public QObject {
    Q_OBJECT

  private slots:
    void theEncoderConvertsExactlyTheSavedFile_data() {
        QTest::addColumn<QByteArray>("settings"); // tndixrec3.tdx; null: none
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("no saved command line") << QByteArray() << "recordings" << QStringList();
        // A saved line that is only the program name and a blank gives no options.
        QTest::newRow("the cleared command line")
            << QByteArray("\"bladeenc \"\r\n") << "recordings" << QStringList();
        QTest::newRow("a bitrate")
            << QByteArray("\"bladeenc -128\"\r\n") << "recordings" << QStringList{"-128"};
        // Words are split on blanks, runs of blanks making no empty arguments, and glued options
        // stay one argument.
        QTest::newRow("options as the window glues them")
            << QByteArray("\"bladeenc -128-64 -mono  -quit\"\r\n") << "recordings"
            << QStringList{"-128-64", "-mono", "-quit"};
        QTest::newRow("a folder with blanks")
            << QByteArray("\"bladeenc -64\"\r\n") << "My Recordings [2026]" << QStringList{"-64"};
        // The file names *.wav and old.wav in the saved line are left out; only the recording is
        // converted.
        QTest::newRow("files in the command line are not converted")
            << QByteArray("\"bladeenc -64 *.wav old.wav\"\r\n") << "recordings"
            << QStringList{"-64"};
    }

    void theEncoderConvertsExactlyTheSavedFile() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, folder);
        QFETCH(QStringList, options);
        Bench bench;
        // A null array writes no settings file at all; an empty one would write an empty file.
        if (!settings.isNull())
            QVERIFY(WriteFile(bench.dir.filePath("tndixrec3.tdx"), settings));
        const QString wav = bench.Recording(folder, "TandixRecording_1.wav");
        bench.job->Convert(wav);
        QCOMPARE(bench.runner.calls.size(), 1);
        QCOMPARE(bench.runner.calls[0].program, bench.Encoder());
        // The options come first and the recording's full path last, as one argument even with
        // blanks and brackets in its folder.
        QCOMPARE(bench.runner.calls[0].arguments, options << wav);
        // Convert only starts the run: the job counts as running until the runner reports the end.
        QVERIFY(bench.job->running());
        QVERIFY(bench.results.isEmpty()); // nothing waits for the encoder
    }

    void theEncodersEndBecomesTheMessage_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("mp3There");
        QTest::addColumn<bool>("written");
        // <wav>, <mp3> and <encoder> stand for the paths.
        QTest::addColumn<QString>("message");
        const QString failed = "The recording \"<wav>\" could not be converted to MP3: ";
        // Status 0 with the MP3 file present is the only row reported as written.
        QTest::newRow("written") << Kind::Exited << 0 << "" << true << true
                                 << "The MP3 file \"<mp3>\" was written.";
        QTest::newRow("a status and the encoder's words")
            << Kind::Exited << 1 << "bladeenc: LAME is not installed (sudo apt-get install lame)"
            << false << false
            << failed + "the encoder ended with status 1 and said \"bladeenc: LAME is not "
                        "installed (sudo apt-get install lame)\".";
        QTest::newRow("a status, silently") << Kind::Exited << 2 << "" << false << false
                                            << failed + "the encoder ended with status 2.";
        // A nonzero status wins over an MP3 file that is there: the result is not written.
        QTest::newRow("a status beside an MP3 made before")
            << Kind::Exited << 1 << "" << true << false
            << failed + "the encoder ended with status 1.";
        // Status 0 is not enough; the MP3 file has to exist when the encoder ends.
        QTest::newRow("success without an MP3")
            << Kind::Exited << 0 << "" << false << false
            << failed + "the encoder ended without writing \"<mp3>\".";
        QTest::newRow("killed") << Kind::Crashed << 0 << "" << false << false
                                << failed + "the encoder stopped before it finished.";
        // The runner's detail appears in parentheses after the encoder's full path.
        QTest::newRow("not started")
            << Kind::NotStarted << 0 << "Permission denied" << false << false
            << failed + "the encoder \"<encoder>\" could not be started (Permission "
                        "denied).";
    }

    void theEncodersEndBecomesTheMessage() {
        QFETCH(Kind, kind);
        QFETCH(int, status);
        QFETCH(QString, detail);
        QFETCH(bool, mp3There);
        QFETCH(bool, written);
        QFETCH(QString, message);
        Bench bench;
        const QString wav = bench.Recording("My Recordings", "take 1.wav");
        // The MP3 is expected beside the recording, with the same base name and .mp3.
        const QString mp3 = bench.dir.filePath("My Recordings/take 1.mp3");
        bench.job->Convert(wav);
        // Made after Convert, so the job can only find it when it looks at the end.
        if (mp3There)
            QVERIFY(WriteFile(mp3, "ID3"));
        bench.runner.Finish(0, {kind, status, detail});
        QCOMPARE(bench.results.size(), 1);
        const EncoderJob::Result& result = bench.results[0];
        QCOMPARE(result.written, written);
        QCOMPARE(result.wavPath, wav);
        QCOMPARE(result.mp3Path, mp3);
        QCOMPARE(result.Message(), QString(message)
                                       .replace("<encoder>", bench.Encoder())
                                       .replace("<mp3>", mp3)
                                       .replace("<wav>", wav));
        // The job no longer counts as running inside its own finished signal.
        QCOMPARE(bench.runningWhenFinished, QList<bool>{false});
    }

    void aMissingEncoderIsReportedLater_data() {
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("beside the program") << QStringList{"program"};
        QTest::newRow("installed") << QStringList{"config", "libexec"};
    }

    void aMissingEncoderIsReportedLater() {
        QFETCH(QStringList, folders);
        Bench bench(folders);
        const QString wav = bench.Recording("recordings", "a.wav");
        bench.job->Convert(wav);
        // No encoder found: nothing is run, yet Convert still reports running and gives its result
        // later.
        QVERIFY(bench.runner.calls.isEmpty());
        QVERIFY(bench.job->running());
        QVERIFY(bench.results.isEmpty()); // told after Convert has returned
        // QTRY_COMPARE runs the event loop until the deferred result arrives or the wait times
        // out.
        QTRY_COMPARE(bench.results.size(), 1);
        QVERIFY(!bench.results[0].written);
        QStringList places;
        for (const QString& folder : folders)
            places << "\"" + bench.dir.filePath(folder) + "\"";
        // Each searched folder is quoted and joined with " or ", as "<bench>/config" or
        // "<bench>/libexec" for the second row.
        QCOMPARE(bench.results[0].Message(),
                 "The recording \"" + wav +
                     "\" could not be converted to MP3: the encoder \"bladeenc\" is not in " +
                     places.join(" or ") + ".");
        QVERIFY(!bench.job->running());
    }

    // Two recordings in quick succession: each has its own run and result,
    // in the order the encoder ends them.
    void conversionsMayOverlap() {
        Bench bench;
        const QString first = bench.Recording("recordings", "first.wav");
        const QString second = bench.Recording("other folder", "second.wav");
        bench.job->Convert(first);
        bench.job->Convert(second);
        QCOMPARE(bench.runner.calls.size(), 2);
        // No settings file in the bench, so the second run gets only the recording's path.
        QCOMPARE(bench.runner.calls[1].arguments, QStringList{second});
        // The second run ends first; the first still runs, so the job stays running.
        bench.runner.Finish(1, {Kind::Exited, 1, {}});
        QVERIFY(bench.job->running());
        bench.runner.Finish(0, {Kind::Exited, 1, {}});
        QVERIFY(!bench.job->running());
        QCOMPARE(bench.results.size(), 2);
        // Results come in the order the runs end, not the order of the Convert calls.
        QCOMPARE(bench.results[0].wavPath, second);
        QCOMPARE(bench.results[1].wavPath, first);
        QCOMPARE(bench.runningWhenFinished, QList<bool>({true, false}));
    }

    // The window that asked may close while the encoder runs.
    void aJobGoneBeforeTheEncoderEndsHearsNothing() {
        Bench bench;
        bench.job->Convert(bench.Recording("recordings", "a.wav"));
        // Destroys the job before the runner's end; that end then adds no result.
        bench.job.reset();
        bench.runner.Finish(0, {Kind::Exited, 0, {}});
        QVERIFY(bench.results.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEncoderJob)
#include "tst_encoderjob.moc"
