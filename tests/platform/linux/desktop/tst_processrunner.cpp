// Programs run by the real process runner: how each ends is told after Run
// has returned, a program still running outlives the runner, and an encoder
// job on it turns a recording into the MP3 beside it with the front end in
// tools/ and LAME.
#include "core/encoder/encoderjob.h"
#include "platform/linux/desktop/processrunner.h"
#include "platform/testsignal.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>
#include <memory>
#include <optional>

#include <unistd.h>

using Kind = ProgramRunner::End::Kind;

Q_DECLARE_METATYPE(Kind)

namespace {

// Long enough for the test to look at the program and end it itself.
constexpr int kWaitMs = 60000;

bool WriteFile(const QString& path, const QByteArray& bytes,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
           file.setPermissions(permissions);
}

// The process whose command line is `arguments`, from /proc.
std::optional<pid_t> FindProcess(const QStringList& arguments) {
    QByteArray wanted;
    for (const QString& argument : arguments)
        wanted += argument.toLocal8Bit() + '\0';
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (number && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll() == wanted)
            return pid;
    }
    return std::nullopt;
}

// A sleep that no other process shares its command line with.
QStringList UniqueSleep() {
    return {QStandardPaths::findExecutable("sleep"),
            QString("300.%1").arg(QRandomGenerator::global()->bounded(1000000))};
}

} // namespace

class TestProcessRunner : public QObject {
    Q_OBJECT

  private slots:
    void howAProgramEndsIsToldLater_data() {
        QTest::addColumn<QString>("program"); // in the test's folder unless absolute
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detailStart");
        const QString encoder = TANDIX_SOURCE_DIR "/tools/bladeenc";
        QTest::newRow("success") << QStandardPaths::findExecutable("true") << QStringList()
                                 << Kind::Exited << 0 << "";
        QTest::newRow("a status and the program's last words")
            << encoder << QStringList() << Kind::Exited << 2
            << "bladeenc: no WAV file given (usage:";
        QTest::newRow("not executable")
            << "not executable" << QStringList() << Kind::NotStarted << 0 << "";
        QTest::newRow("missing") << "missing" << QStringList() << Kind::NotStarted << 0 << "";
    }

    void howAProgramEndsIsToldLater() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(Kind, kind);
        QFETCH(int, status);
        QFETCH(QString, detailStart);
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath("not executable"), "#!/bin/sh\n"));
        ProcessRunner runner;
        QObject context;
        QList<ProgramRunner::End> ends;
        runner.Run(QDir(dir.path()).filePath(program), arguments, &context,
                   [&ends](const ProgramRunner::End& end) { ends.append(end); });
        QVERIFY(ends.isEmpty()); // never from within Run
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1, kWaitMs);
        QCOMPARE(ends[0].kind, kind);
        QCOMPARE(ends[0].exitStatus, status);
        if (kind == Kind::NotStarted)
            QVERIFY2(!ends[0].detail.isEmpty() && !ends[0].detail.startsWith("exec"),
                     qPrintable("a program that did not start says why: " + ends[0].detail));
        else if (detailStart.isEmpty())
            QVERIFY2(ends[0].detail.isEmpty(), qPrintable(ends[0].detail));
        else
            QVERIFY2(ends[0].detail.startsWith(detailStart), qPrintable(ends[0].detail));
        QCoreApplication::sendPostedEvents(); // nothing is told twice
        QCOMPARE(ends.size(), 1);
    }

    // A killed program is told as one that did not finish; one whose caller
    // is gone is told to nobody.
    // Blanks and a semicolon in an argument are the argument's own.
    void programsStartWithoutAShell() {
        QTemporaryDir dir;
        ProcessRunner runner;
        QObject context;
        const QString marker = dir.filePath("a b; echo injected > c");
        bool ended = false;
        runner.Run("/usr/bin/touch", {marker}, &context,
                   [&ended](const ProgramRunner::End&) { ended = true; });
        QTRY_VERIFY(ended);
        QVERIFY(QFile::exists(marker));
        QVERIFY(!QFile::exists(dir.filePath("c")));
    }

    void aKilledProgramIsToldOnlyWhileItsCallerIsThere() {
        ProcessRunner runner;
        auto caller = std::make_unique<QObject>();
        QList<ProgramRunner::End> ends;
        int toldTheGone = 0;
        const QStringList killed = UniqueSleep();
        const QStringList orphaned = UniqueSleep();
        runner.Run(killed[0], killed.mid(1), &runner,
                   [&ends](const ProgramRunner::End& end) { ends.append(end); });
        runner.Run(orphaned[0], orphaned.mid(1), caller.get(),
                   [&toldTheGone](const ProgramRunner::End&) { ++toldTheGone; });
        std::optional<pid_t> pid;
        std::optional<pid_t> orphan;
        QTRY_VERIFY_WITH_TIMEOUT((pid = FindProcess(killed)) && (orphan = FindProcess(orphaned)),
                                 kWaitMs);
        caller.reset();
        QCOMPARE(::kill(*pid, SIGKILL), 0);
        QCOMPARE(::kill(*orphan, SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1, kWaitMs);
        QCOMPARE(ends[0].kind, Kind::Crashed);
        // The second end comes through the same event loop, after the first
        // or with it.
        QTRY_VERIFY_WITH_TIMEOUT(!runner.findChild<QProcess*>(), kWaitMs);
        QCOMPARE(toldTheGone, 0);
    }

    // The program ends the usual way while an encoder it started still
    // writes: the encoder goes on, in a session of its own, so that the
    // terminal's Ctrl+C for the program does not reach it either.
    void aRunningProgramOutlivesTheRunner() {
        const QStringList sleep = UniqueSleep();
        std::optional<pid_t> pid;
        {
            ProcessRunner runner;
            QObject context;
            runner.Run(sleep[0], sleep.mid(1), &context, [](const ProgramRunner::End&) {});
            QTRY_VERIFY_WITH_TIMEOUT((pid = FindProcess(sleep)).has_value(), kWaitMs);
        }
        QCOMPARE(::kill(*pid, 0), 0); // still there
        QVERIFY(FindProcess(sleep).has_value());
        QVERIFY(::getsid(*pid) != ::getsid(0));
        QCOMPARE(::getsid(*pid), *pid);
        ::kill(*pid, SIGKILL);
    }

    void anEncoderJobWritesTheMp3BesideTheRecording() {
        QVERIFY2(!QStandardPaths::findExecutable("lame").isEmpty(), "LAME is not installed");
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("program"));
        QVERIFY(QDir(dir.path()).mkpath("My Recordings"));
        QFile encoder(TANDIX_SOURCE_DIR "/tools/bladeenc");
        QVERIFY(encoder.open(QIODevice::ReadOnly));
        QVERIFY(WriteFile(dir.filePath("program/bladeenc"), encoder.readAll(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(WriteFile(dir.filePath("program/tndixrec3.tdx"), "\"bladeenc -64 -mono\"\r\n"));
        const QString wav = dir.filePath("My Recordings/TandixRecording 1.wav");
        QVERIFY(WriteSineFile(
            wav, 0.5, [](double) { return 1000; }, 0.5));

        ProcessRunner runner;
        EncoderJob job(runner, ProgramFolders::Beside(dir.filePath("program")));
        QList<EncoderJob::Result> results;
        connect(&job, &EncoderJob::finished, &job,
                [&results](const EncoderJob::Result& result) { results.append(result); });
        job.Convert(wav);
        QVERIFY(job.running());
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, kWaitMs);
        const QString mp3 = dir.filePath("My Recordings/TandixRecording 1.mp3");
        QCOMPARE(results[0].Message(), "The MP3 file \"" + mp3 + "\" was written.");
        QVERIFY(!job.running());

        const QString decoded = dir.filePath("decoded.wav");
        QCOMPARE(QProcess::execute("lame", {"--quiet", "--decode", mp3, decoded}), 0);
        const SoundFile sound = ReadSoundFile(decoded);
        QVERIFY(sound.ok);
        QCOMPARE(sound.channels, 1);
        QVERIFY2(std::abs(sound.seconds() - 0.5) <= 0.06,
                 qPrintable(QString::number(sound.seconds())));
    }
};

QTEST_GUILESS_MAIN(TestProcessRunner)
#include "tst_processrunner.moc"
