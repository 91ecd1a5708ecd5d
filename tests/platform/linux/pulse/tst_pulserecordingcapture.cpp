// The capture device against a private audio server: a tone played into the
// server's null sink comes back through the default source, or the chosen
// one, into the file.
#include "core/recording/qualitypreset.h"
#include "platform/linux/pulse/pulserecordingcapture.h"
#include "platform/linux/pulse/pulsesources.h"
#include "platform/testsignal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A sine of half full scale: its RMS level is 20 log10(0.5 / sqrt(2)).
constexpr double kToneAmplitude = 0.5;
const double kToneDecibels = 20 * std::log10(kToneAmplitude / std::sqrt(2.0));

constexpr qint64 kHeaderSize = 80;
// Waits for what a busy machine may take a while to do.
constexpr int kPatienceMs = 20000;

// Whether a recorder holds the file: its lock cannot be taken.
bool Locked(const QString& path) {
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool locked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0)
        close(fd);
    return locked;
}

// What SaveAs() answers when the capture never answered.
constexpr auto kNoAnswer = static_cast<CaptureError>(-1);

// Saves the kept recording at `path` and waits for the answer, which may come
// before Save() returns.
CaptureError SaveAs(PulseRecordingCapture& device, const QString& path) {
    QSignalSpy finished(&device, &CapturePort::saveFinished);
    device.Save(path);
    if (finished.isEmpty() && !finished.wait(kPatienceMs))
        return kNoAnswer;
    return finished.first().first().value<CaptureError>();
}

// Whether `folder` and the test folder lie on different file systems.
bool OnAnotherFileSystem(const QString& folder, const QString& testFolder) {
    struct stat here {
    }, there{};
    return stat(QFile::encodeName(testFolder).constData(), &here) == 0 &&
           stat(QFile::encodeName(folder).constData(), &there) == 0 && here.st_dev != there.st_dev;
}

// Asks the server at `address` (empty: the test's own server) to do something.
bool Pactl(const QByteArray& address, const QStringList& arguments) {
    QProcess pactl;
    if (!address.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PULSE_SERVER", QString::fromUtf8(address));
        pactl.setProcessEnvironment(environment);
    }
    pactl.start("pactl", arguments);
    return pactl.waitForFinished() && pactl.exitStatus() == QProcess::NormalExit &&
           pactl.exitCode() == 0;
}

// An input that records silence, unlike every source of the fixture's server,
// which all hear the tone played into it.
bool LoadQuietSource(const QByteArray& address) {
    return Pactl(address, {"load-module", "module-null-source", "source_name=quiet_source"});
}

// A second private server that a test may stop while recording.
class PrivateServer {
  public:
    explicit PrivateServer(const QString& folder) : folder_(folder) { ok_ = Start(); }
    ~PrivateServer() { Stop(); }
    // Starts it again after a stop, on the same address.
    bool Start() {
        return QProcess::execute(qEnvironmentVariable("TANDIX_PULSE_FIXTURE"),
                                 {"start", folder_}) == 0;
    }
    void Stop() {
        QProcess::execute(qEnvironmentVariable("TANDIX_PULSE_FIXTURE"), {"stop", folder_});
    }
    bool ok() const { return ok_; }
    QByteArray address() const {
        return "unix:" + QFile::encodeName(folder_) + "/run/pulse/native";
    }

  private:
    QString folder_;
    bool ok_ = false;
};

// A file system of its own, this small, mounted while the object lives.
class TinyFileSystem {
  public:
    TinyFileSystem(const QString& path, int kilobytes) : path_(QFile::encodeName(path)) {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        mounted_ = QDir().mkpath(path) &&
                   mount("tmpfs", path_.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~TinyFileSystem() {
        if (mounted_)
            umount2(path_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

  private:
    QByteArray path_;
    bool mounted_ = false;
};

} // namespace

namespace QTest {
template <> inline char* toString(const CaptureError& error) {
    return qstrdup(error == kNoAnswer ? "no answer" : qPrintable(CaptureErrorText(error)));
}
} // namespace QTest

class TestPulseRecordingCapture : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> player_;

    QString scratch() const { return dir_->filePath("unsaved"); }
    QString file(const QString& name) const { return dir_->filePath(name); }
    // The files in a folder of unsaved recordings (empty: the usual one).
    QStringList scratchFiles(const QString& folder = {}) const {
        return QDir(folder.isEmpty() ? scratch() : folder).entryList(QDir::Files | QDir::Hidden);
    }
    // The one unsaved recording; empty while there is none.
    QString scratchFile(const QString& folder = {}) const {
        const QStringList files = scratchFiles(folder);
        if (files.size() != 1)
            return {};
        return QDir(folder.isEmpty() ? scratch() : folder).filePath(files.first());
    }
    // The sound bytes the unsaved recording holds.
    qint64 scratchBytes(const QString& folder = {}) const {
        const QString path = scratchFile(folder);
        return path.isEmpty() ? 0 : std::max<qint64>(0, QFileInfo(path).size() - kHeaderSize);
    }

    // Plays `seconds` of a sine into the server (empty: the test's own
    // server) and waits until it sounds.
    void Play(double seconds, const std::function<double(double)>& frequencyAt,
              const QByteArray& server = {}) {
        const QString tone = file("tone.wav");
        QVERIFY(WriteSineFile(tone, seconds, frequencyAt, kToneAmplitude));
        player_ = std::make_unique<QProcess>();
        if (!server.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("PULSE_SERVER", QString::fromUtf8(server));
            player_->setProcessEnvironment(environment);
        }
        player_->start("paplay", {"--device=rec_sink", tone});
        QVERIFY(player_->waitForStarted());
        QTest::qWait(300);
    }

    // Opens a recording in `format` from `input` (empty: the default input)
    // and starts it.
    void Record(PulseRecordingCapture& device, const AudioFormat& format = {},
                const QString& input = {}) {
        QCOMPARE(device.Open(format, input), CaptureError::None);
        QCOMPARE(device.Start(), CaptureError::None);
    }

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void cleanup() {
        if (player_) {
            player_->kill();
            player_->waitForFinished();
            player_.reset();
        }
        dir_.reset();
    }

    void recordsEachFormatAtTheToneLevel_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("sampleType");

        for (Quality quality : {Quality::Telephone, Quality::Radio, Quality::CD}) {
            for (bool stereo : {false, true}) {
                const AudioFormat format = FormatFor(quality, stereo);
                QTest::addRow("%d Hz %s", format.samplesPerSecond, stereo ? "stereo" : "mono")
                    << format.samplesPerSecond << format.channels << format.bitsPerSample
                    << int(stereo ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_U8);
            }
        }
    }

    void recordsEachFormatAtTheToneLevel() {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(int, sampleType);

        Play(3.5, [](double) { return 1000.0; });
        PulseRecordingCapture device({scratch(), {}});
        Record(device, {rate, channels, bits});
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(2000);
        device.Stop();
        const double seconds = clock.elapsed() / 1000.0;
        QCOMPARE(SaveAs(device, file("take.wav")), CaptureError::None);

        const SoundFile sound = ReadSoundFile(file("take.wav"));
        QVERIFY(sound.ok);
        QCOMPARE(sound.format, SF_FORMAT_WAV | sampleType);
        QCOMPARE(sound.samplesPerSecond, rate);
        QCOMPARE(sound.channels, channels);
        QVERIFY2(std::abs(sound.seconds() - seconds) <= 0.05 * seconds,
                 qPrintable(QString("%1 s recorded in %2 s").arg(sound.seconds()).arg(seconds)));
        const double level = RmsDecibels(sound, 0.2, sound.seconds() - 0.1);
        QVERIFY2(std::abs(level - kToneDecibels) <= 0.2,
                 qPrintable(QString("level %1 dB, tone %2 dB").arg(level).arg(kToneDecibels)));
        QVERIFY(scratchFiles().isEmpty());
    }

    // A format that cannot be recorded is refused; the one opened before
    // stays, with what was recorded in it.
    void refusesAFormatItCannotRecord_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::newRow("no channel") << 44100 << 0 << 16;
        QTest::newRow("three channels") << 44100 << 3 << 16;
        QTest::newRow("24-bit") << 44100 << 2 << 24;
        QTest::newRow("below the lowest rate") << AudioFormat::kLowestRate - 1 << 1 << 8;
        QTest::newRow("above the highest rate") << AudioFormat::kHighestRate + 1 << 1 << 8;
    }

    void refusesAFormatItCannotRecord() {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        PulseRecordingCapture device({scratch(), {}});
        Record(device, FormatFor(Quality::Radio, true));
        QTRY_VERIFY_WITH_TIMEOUT(scratchBytes() > 0, kPatienceMs);
        device.Stop();
        const QString kept = scratchFile();

        QCOMPARE(device.Open({rate, channels, bits}, {}), CaptureError::UnsupportedFormat);
        QCOMPARE(scratchFile(), kept);
        QCOMPARE(device.Start(), CaptureError::None);
        QCOMPARE(SaveAs(device, file("kept.wav")), CaptureError::None);
        const SoundFile sound = ReadSoundFile(file("kept.wav"));
        QVERIFY(sound.ok);
        QCOMPARE(sound.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        QCOMPARE(sound.samplesPerSecond, 22050);
        QCOMPARE(sound.channels, 2);
    }

    // A rising tone recorded for 1 s, paused for 1 s, recorded for 1 s: the
    // file holds 2 s and the pitch jumps once by what was paused.
    void pausedSoundIsLeftOut() {
        constexpr double kRise = 400; // Hz per second
        Play(5, [&](double t) { return 300 + kRise * t; });
        PulseRecordingCapture device({scratch(), {}});
        Record(device, FormatFor(Quality::CD, true));
        QTest::qWait(1000);
        QCOMPARE(device.Pause(), CaptureError::None);
        QTest::qWait(1000);
        QCOMPARE(device.Resume(), CaptureError::None);
        QTest::qWait(1000);
        device.Stop();
        const qint64 recordedMs = device.RecordedMs();
        QCOMPARE(SaveAs(device, file("paused.wav")), CaptureError::None);

        const SoundFile sound = ReadSoundFile(file("paused.wav"));
        QVERIFY(sound.ok);
        // The recorded time the window shows is what the file holds.
        QCOMPARE(recordedMs, sound.frames * 1000 / sound.samplesPerSecond);
        QVERIFY2(std::abs(sound.seconds() - 2.0) <= 0.1,
                 qPrintable(QString::number(sound.seconds())));
        // Compare windows two apart, so that a jump inside one window counts whole.
        const QVector<double> pitch = WindowFrequencies(sound, 0.05);
        double biggest = 0;
        for (qsizetype i = 2; i < pitch.size(); ++i)
            biggest = std::max(biggest, pitch[i] - pitch[i - 2]);
        QVERIFY2(biggest >= 0.8 * kRise && biggest <= 1.3 * kRise,
                 qPrintable(QString::number(biggest)));
    }

    void savesIntoAFolderWithBlanks() {
        Play(1.5, [](double) { return 1000.0; });
        QVERIFY(QDir().mkpath(file("My Recordings 2006")));
        const QString path = file("My Recordings 2006/ take one .wav");
        PulseRecordingCapture device({scratch(), {}});
        Record(device);
        QTest::qWait(500);
        QCOMPARE(SaveAs(device, path), CaptureError::None);
        QVERIFY(ReadSoundFile(path).ok);
    }

    // A refused save keeps the recording, so it can still be saved elsewhere.
    void refusedSavesKeepTheRecording() {
        Play(1.5, [](double) { return 1000.0; });
        QFile existing(file("taken.wav"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep");
        existing.close();

        PulseRecordingCapture device({scratch(), {}});
        Record(device);
        QTest::qWait(500);
        QCOMPARE(SaveAs(device, file("taken.wav")), CaptureError::FileExists);
        QCOMPARE(device.ErrorDetail(), file("taken.wav") + ": " + qt_error_string(EEXIST));
        QCOMPARE(SaveAs(device, file("no such folder/x.wav")), CaptureError::CannotSave);
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("keep"));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"taken.wav", "tone.wav"}));

        QCOMPARE(SaveAs(device, file("free.wav")), CaptureError::None);
        const SoundFile sound = ReadSoundFile(file("free.wav"));
        QVERIFY(sound.ok);
        QVERIFY(sound.seconds() >= 0.4);
        QCOMPARE(SaveAs(device, file("again.wav")), CaptureError::NothingRecorded);
    }

    // A recording that could be saved nowhere is not lost when the next one
    // begins or the program ends: it stays where unsaved recordings are kept,
    // unlocked, for the next start to offer.
    void aRecordingSavedNowhereOutlivesTheNextOneAndTheDevice() {
        Play(1.5, [](double) { return 1000.0; });
        auto device =
            std::make_unique<PulseRecordingCapture>(PulseRecordingCapture::Options{scratch(), {}});
        Record(*device);
        QTest::qWait(500);
        QCOMPARE(SaveAs(*device, file("no such folder/x.wav")), CaptureError::CannotSave);
        const QStringList kept = scratchFiles();
        QCOMPARE(kept.size(), 1);
        Record(*device);
        QTest::qWait(300);
        QVERIFY(scratchFiles().contains(kept.first()));
        device.reset();
        QCOMPARE(scratchFiles(), kept); // the second, never saved, is discarded
        const int fd =
            open(QFile::encodeName(QDir(scratch()).filePath(kept.first())).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        QCOMPARE(flock(fd, LOCK_EX | LOCK_NB), 0); // nobody holds it
        close(fd);
    }

    // Opening again or discarding drops the unsaved recording: nothing is
    // left to save, and the next take holds none of it.
    void openingAgainOrDiscardingDropsTheUnsavedSound_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("stopFirst");
        QTest::newRow("opened again after a stop") << true << true;
        QTest::newRow("opened again while recording") << true << false;
        QTest::newRow("discarded after a stop") << false << true;
        QTest::newRow("discarded while recording") << false << false;
    }

    void openingAgainOrDiscardingDropsTheUnsavedSound() {
        QFETCH(bool, open);
        QFETCH(bool, stopFirst);
        constexpr int kRate = 11025; // 8-bit mono
        Play(6, [](double) { return 1000.0; });
        PulseRecordingCapture device({scratch(), {}});
        Record(device);
        // Much longer than the second take.
        QTRY_VERIFY_WITH_TIMEOUT(scratchBytes() >= 2 * kRate, kPatienceMs);
        if (stopFirst)
            device.Stop();
        if (open)
            QCOMPARE(device.Open({}, {}), CaptureError::None);
        else
            device.Discard();
        QVERIFY(scratchFiles().isEmpty());
        QCOMPARE(SaveAs(device, file("nothing.wav")), CaptureError::NothingRecorded);
        QVERIFY(!QFile::exists(file("nothing.wav")));

        QElapsedTimer second;
        second.start();
        QCOMPARE(device.Start(), CaptureError::None);
        QTRY_VERIFY_WITH_TIMEOUT(scratchBytes() > 0, kPatienceMs);
        QCOMPARE(SaveAs(device, file("second.wav")), CaptureError::None);
        const double seconds = second.elapsed() / 1000.0;
        const SoundFile sound = ReadSoundFile(file("second.wav"));
        QVERIFY(sound.ok);
        QVERIFY2(sound.frames > 0 && sound.seconds() <= seconds + 0.1,
                 qPrintable(QString("%1 s saved, %2 s taken").arg(sound.seconds()).arg(seconds)));
    }

    // While recording, the scratch file is a playable WAV lacking at most the
    // last second, so a crash loses no more.
    void scratchFileIsPlayableWhileRecording() {
        Play(2.5, [](double) { return 1000.0; });
        PulseRecordingCapture device({scratch(), {}});
        Record(device, FormatFor(Quality::CD, true));
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(1600);
        QCOMPARE(scratchFiles().size(), 1);
        QVERIFY(QFile::copy(QDir(scratch()).filePath(scratchFiles().first()), file("crash.wav")));
        const double elapsed = clock.elapsed() / 1000.0;

        const SoundFile sound = ReadSoundFile(file("crash.wav"));
        QVERIFY(sound.ok);
        QCOMPARE(sound.samplesPerSecond, 44100);
        QVERIFY2(sound.seconds() >= elapsed - 1.0 && sound.seconds() <= elapsed + 0.05,
                 qPrintable(QString("%1 s of %2 s").arg(sound.seconds()).arg(elapsed)));
    }

    // Stopped while the server is away, the recording keeps what it had; the
    // loss was told by an event, so stop itself has nothing to report.
    void keepsTheSoundWhenTheServerIsLost() {
        PrivateServer server(
            QStringLiteral("/tmp/tdx-lost-%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(server.ok());
        PulseRecordingCapture device({scratch(), server.address()});
        Record(device);
        QTest::qWait(1000);
        server.Stop();
        QTest::qWait(300);
        device.Stop();
        QCOMPARE(device.Start(), CaptureError::NoAudioServer);
        QVERIFY2(device.ErrorDetail().startsWith(QString::fromUtf8(server.address()) + ": "),
                 qPrintable(device.ErrorDetail()));
        QCOMPARE(SaveAs(device, file("lost.wav")), CaptureError::None);
        const SoundFile sound = ReadSoundFile(file("lost.wav"));
        QVERIFY(sound.ok);
        QVERIFY2(sound.seconds() >= 0.9 && sound.seconds() <= 1.5,
                 qPrintable(QString::number(sound.seconds())));
    }

    void answersAnErrorWithoutAServer() {
        PulseRecordingCapture device({scratch(), "unix:/nonexistent/tandix/native"});
        QCOMPARE(device.Open({}, {}), CaptureError::None);
        QCOMPARE(device.Start(), CaptureError::NoAudioServer);
        device.Stop();
        QCOMPARE(SaveAs(device, file("none.wav")), CaptureError::NothingRecorded);
        QVERIFY(scratchFiles().isEmpty());
        QVERIFY(!QFile::exists(file("none.wav")));
    }

    // Unsaved sound kept on another file system is copied, not moved, while
    // the caller goes on: the copy reports how far it has come, requests that
    // arrive meanwhile are turned away and change nothing, and the file
    // arrives whole.
    void savesAcrossFileSystems() {
        QTemporaryDir elsewhere(QStringLiteral("/dev/shm/tandix-XXXXXX"));
        if (!elsewhere.isValid() || !OnAnotherFileSystem(elsewhere.path(), dir_->path()))
            QSKIP("needs /dev/shm on a file system other than the test folder's");

        Play(6, [](double) { return 1000.0; });
        const QString unsaved = elsewhere.filePath("unsaved");
        PulseRecordingCapture device({unsaved, {}});
        // About 3 MiB in 4 s: several chunks to copy and report.
        const AudioFormat format{192000, 2, 16};
        Record(device, format);
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(4000);
        device.Stop();
        const double seconds = clock.elapsed() / 1000.0;
        const QString scratchPath = scratchFile(unsaved);
        QVERIFY(!scratchPath.isEmpty());

        QSignalSpy progress(&device, &CapturePort::saveProgress);
        QSignalSpy finished(&device, &CapturePort::saveFinished);
        device.Save(file("copied.wav"));
        // The copy's end comes through this thread's events, which have not
        // been handled since: for the device the copy is still under way.
        QVERIFY(finished.isEmpty());
        QVERIFY(Locked(scratchPath)); // never taken for a recording a crash left
        QCOMPARE(device.Open(format, {}), CaptureError::NotReady);
        QCOMPARE(device.Start(), CaptureError::NotReady);
        device.Discard();
        device.Save(file("second.wav"));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<CaptureError>(), CaptureError::NotReady);

        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kPatienceMs);
        QCOMPARE(finished.last().first().value<CaptureError>(), CaptureError::None);
        QList<int> percents;
        for (const QList<QVariant>& report : progress)
            percents << report.first().toInt();
        const QString reports = QDebug::toString(percents);
        QVERIFY2(percents.size() >= 3 && percents.first() == 0 && percents.last() == 100,
                 qPrintable(reports));
        QVERIFY2(std::adjacent_find(percents.begin(), percents.end(), std::greater_equal<int>()) ==
                     percents.end(),
                 qPrintable(reports));

        const SoundFile sound = ReadSoundFile(file("copied.wav"));
        QVERIFY(sound.ok);
        QCOMPARE(sound.samplesPerSecond, 192000);
        QCOMPARE(sound.channels, 2);
        QVERIFY2(std::abs(sound.seconds() - seconds) <= 0.05 * seconds,
                 qPrintable(QString("%1 s recorded in %2 s").arg(sound.seconds()).arg(seconds)));
        const double level = RmsDecibels(sound, 0.2, sound.seconds() - 0.1);
        QVERIFY2(std::abs(level - kToneDecibels) <= 0.2,
                 qPrintable(QString("level %1 dB, tone %2 dB").arg(level).arg(kToneDecibels)));
        QVERIFY(scratchFiles(unsaved).isEmpty());
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"copied.wav", "tone.wav"}));
        // Once the copy has ended, requests are taken again.
        QCOMPARE(device.Open(format, {}), CaptureError::None);
    }

    // A device destroyed while it copies a recording lets the copy end first.
    void aCopyOutlivesTheDevice() {
        QTemporaryDir elsewhere(QStringLiteral("/dev/shm/tandix-XXXXXX"));
        if (!elsewhere.isValid() || !OnAnotherFileSystem(elsewhere.path(), dir_->path()))
            QSKIP("needs /dev/shm on a file system other than the test folder's");
        const QString unsaved = elsewhere.filePath("unsaved");
        constexpr int kBytesPerSecond = 192000 * 4;
        qint64 recorded = 0;
        {
            PulseRecordingCapture device({unsaved, {}});
            Record(device, {192000, 2, 16});
            QTRY_VERIFY_WITH_TIMEOUT(scratchBytes(unsaved) >= 2 * kBytesPerSecond, kPatienceMs);
            device.Stop();
            recorded = scratchBytes(unsaved);
            QSignalSpy finished(&device, &CapturePort::saveFinished);
            device.Save(file("copied.wav"));
            QVERIFY(finished.isEmpty()); // the copy runs on
        }
        const SoundFile sound = ReadSoundFile(file("copied.wav"));
        QVERIFY(sound.ok);
        QCOMPARE(sound.frames * 4, recorded);
        QVERIFY(scratchFiles(unsaved).isEmpty());
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"copied.wav"}));
    }

    // A kill at any moment after the first sound leaves a file that plays it.
    void theHeaderIsTrueFromTheFirstSound() {
        Play(2.5, [](double) { return 1000.0; });
        PulseRecordingCapture device({scratch(), {}});
        Record(device, FormatFor(Quality::CD, true));
        QTRY_VERIFY_WITH_TIMEOUT(scratchBytes() > 0, kPatienceMs);
        QVERIFY(QFile::copy(scratchFile(), file("early.wav")));

        const qint64 held = (QFileInfo(file("early.wav")).size() - kHeaderSize) / 4;
        const SoundFile sound = ReadSoundFile(file("early.wav"));
        QVERIFY(sound.ok);
        QVERIFY2(sound.frames > 0 && sound.frames <= held && held - sound.frames < 44100 / 2,
                 qPrintable(QString("%1 frames stated, %2 held").arg(sound.frames).arg(held)));
    }

    // Another copy of the program takes an unsaved file whose lock it can get
    // for one a crash left behind; the device holds the lock until it lets
    // the recording go.
    void theRecordingIsLockedUntilItIsLetGo_data() {
        QTest::addColumn<QString>("letGo");
        QTest::newRow("saved") << "save";
        QTest::newRow("opened again") << "open";
        QTest::newRow("discarded") << "discard";
    }

    void theRecordingIsLockedUntilItIsLetGo() {
        QFETCH(QString, letGo);
        Play(2.5, [](double) { return 1000.0; });
        PulseRecordingCapture device({scratch(), {}});
        Record(device);
        QTRY_VERIFY_WITH_TIMEOUT(scratchBytes() > 0, kPatienceMs);
        const int fd = open(QFile::encodeName(scratchFile()).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        auto closer = qScopeGuard([fd] { close(fd); });
        QCOMPARE(flock(fd, LOCK_EX | LOCK_NB), -1);
        QCOMPARE(errno, EWOULDBLOCK);
        device.Stop();
        QCOMPARE(flock(fd, LOCK_EX | LOCK_NB), -1); // stopped, not yet saved
        if (letGo == "save")
            QCOMPARE(SaveAs(device, file("kept.wav")), CaptureError::None);
        else if (letGo == "open")
            QCOMPARE(device.Open({}, {}), CaptureError::None);
        else
            device.Discard();
        QCOMPARE(flock(fd, LOCK_EX | LOCK_NB), 0);
    }

    // On a full disk the recording ends at once, whole, and the window hears
    // of it; what was kept is saved as usual.
    void aFullDiskEndsTheRecordingAndKeepsIt() {
        if (geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        constexpr int kKilobytes = 300; // under 2 s of CD stereo
        TinyFileSystem small(file("small"), kKilobytes);
        if (!small.mounted())
            QSKIP("cannot mount a tmpfs here");
        const QString folder = file("small/unsaved");

        Play(10, [](double) { return 1000.0; });
        PulseRecordingCapture device({folder, {}});
        const qint64 free = device.FreeRecordingSpace();
        QVERIFY2(free > 0 && free <= kKilobytes * 1024, qPrintable(QString::number(free)));
        QList<CaptureEvent> events;
        connect(&device, &CapturePort::reported, this,
                [&](const CaptureEvent& event) { events << event; });
        Record(device, FormatFor(Quality::CD, true));
        QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty(), kPatienceMs);

        const CaptureEvent full = events.first();
        QCOMPARE(full.kind, CaptureEvent::Kind::DiskFull);
        QCOMPARE(QFileInfo(full.path).absolutePath(), folder);
        QVERIFY(!full.reason.isEmpty());
        const qint64 kept = QFileInfo(full.path).size() - kHeaderSize;
        QCOMPARE(full.recordedMs, kept / 4 * 1000 / 44100);
        QVERIFY2(full.recordedMs > 1000, qPrintable(QString::number(full.recordedMs)));
        QTest::qWait(1000);
        QCOMPARE(QFileInfo(full.path).size(), kHeaderSize + kept); // nothing more is written

        QCOMPARE(device.Pause(), CaptureError::None);
        QCOMPARE(device.Resume(), CaptureError::WriteFailed);
        QVERIFY2(device.ErrorDetail().startsWith(full.path + ": "),
                 qPrintable(device.ErrorDetail()));
        device.Stop();
        QVERIFY(device.Start() != CaptureError::None); // nothing is added to it
        QCOMPARE(QFileInfo(full.path).size(), kHeaderSize + kept);
        QCOMPARE(SaveAs(device, file("full.wav")), CaptureError::None);
        const SoundFile sound = ReadSoundFile(file("full.wav"));
        QVERIFY(sound.ok);
        QCOMPARE(sound.frames * 4, QFileInfo(file("full.wav")).size() - kHeaderSize);
        QVERIFY2(std::abs(sound.seconds() * 1000 - double(full.recordedMs)) <= 50,
                 qPrintable(QString("%1 s, %2 ms").arg(sound.seconds()).arg(full.recordedMs)));
        QCOMPARE(events.size(), 1);
    }

    // The server goes away and comes back: the window hears of both, and one
    // file holds the tone from before and after the gap. Paused, the device
    // does not try the server, and the paused time is no part of the gap.
    void recordingGoesOnWhenTheServerComesBack_data() {
        QTest::addColumn<bool>("pausedInTheGap");
        QTest::newRow("recording through the gap") << false;
        QTest::newRow("paused in the gap") << true;
    }

    void recordingGoesOnWhenTheServerComesBack() {
        QFETCH(bool, pausedInTheGap);
        PrivateServer server(
            QStringLiteral("/tmp/tdx-back-%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(server.ok());
        constexpr int kRate = 11025; // 8-bit mono: a default AudioFormat
        Play(
            60, [](double) { return 1000.0; }, server.address());
        PulseRecordingCapture device({scratch(), server.address()});
        QList<CaptureEvent> events;
        // From before the loss to after the return: longer than the gap.
        QElapsedTimer sinceStop;
        qint64 stopToBackMs = 0;
        connect(&device, &CapturePort::reported, this, [&](const CaptureEvent& event) {
            if (event.kind == CaptureEvent::Kind::ServerBack)
                stopToBackMs = sinceStop.elapsed();
            events << event;
        });
        Record(device);
        QTRY_VERIFY_WITH_TIMEOUT(scratchBytes() >= kRate, kPatienceMs);

        sinceStop.start();
        server.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty(), kPatienceMs);
        const CaptureEvent lost = events.first();
        QCOMPARE(lost.kind, CaptureEvent::Kind::ServerLost);
        QVERIFY(!lost.reason.isEmpty());
        const qint64 before = scratchBytes();
        QCOMPARE(lost.recordedMs, before * 1000 / kRate);
        // All of it is stated while nothing comes.
        QCOMPARE(ReadSoundFile(scratchFile()).frames, before);

        constexpr int kPauseMs = 3000; // three tries, were the device trying
        if (pausedInTheGap)
            QCOMPARE(device.Pause(), CaptureError::None);
        QVERIFY(server.Start());
        Play(
            60, [](double) { return 1000.0; }, server.address());
        if (pausedInTheGap) {
            QTest::qWait(kPauseMs);
            QCOMPARE(events.size(), 1);
            QCOMPARE(scratchBytes(), before);
            QCOMPARE(device.Resume(), CaptureError::None);
        }
        QTRY_VERIFY_WITH_TIMEOUT(events.size() >= 2, kPatienceMs);
        const CaptureEvent back = events[1];
        QCOMPARE(back.kind, CaptureEvent::Kind::ServerBack);
        QCOMPARE(back.recordedMs, lost.recordedMs);
        QVERIFY2(back.otherInput.isEmpty(), qPrintable(back.otherInput)); // the default, as before
        QVERIFY2(back.gapMs > 0 && back.gapMs <= stopToBackMs - (pausedInTheGap ? kPauseMs : 0),
                 qPrintable(QString("gap %1 ms in %2 ms").arg(back.gapMs).arg(stopToBackMs)));
        // Long enough after the gap that the second tone has surely begun.
        constexpr double kAfterGap = 2.5;
        QTRY_VERIFY_WITH_TIMEOUT(scratchBytes() >= before + kAfterGap * kRate, kPatienceMs);
        device.Stop();
        const qint64 recordedMs = device.RecordedMs();
        QCOMPARE(SaveAs(device, file("back.wav")), CaptureError::None);
        QCOMPARE(events.size(), 2);

        const SoundFile sound = ReadSoundFile(file("back.wav"));
        QVERIFY(sound.ok);
        QCOMPARE(recordedMs, sound.frames * 1000 / kRate); // the gap left out
        QCOMPARE(sound.samplesPerSecond, kRate);
        QVERIFY(sound.frames >= before + kAfterGap * kRate);
        const double gapAt = double(before) / kRate;
        const double levelBefore = RmsDecibels(sound, 0.2, gapAt - 0.1);
        const double levelAfter = RmsDecibels(sound, sound.seconds() - 0.5, sound.seconds());
        QVERIFY2(std::abs(levelBefore - kToneDecibels) <= 1 &&
                     std::abs(levelAfter - kToneDecibels) <= 1,
                 qPrintable(QString("%1 dB before the gap, %2 dB after, tone %3 dB")
                                .arg(levelBefore)
                                .arg(levelAfter)
                                .arg(kToneDecibels)));
    }

    // The chosen input is recorded, whatever the default; an empty choice
    // goes back to the default, here a silent one.
    void recordsTheChosenInput() {
        PrivateServer server(
            QStringLiteral("/tmp/tdx-input-%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(server.ok());
        QVERIFY(LoadQuietSource(server.address()));
        QVERIFY(Pactl(server.address(), {"set-default-source", "quiet_source"}));
        Play(
            30, [](double) { return 1000.0; }, server.address());

        constexpr int kRate = 11025; // 8-bit mono: a default AudioFormat
        const struct {
            QString input;
            bool tone;
        } cases[] = {{"rec_sink.monitor", true}, {"", false}, {"rec_source", true}};
        PulseRecordingCapture device({scratch(), server.address()});
        for (const auto& take : cases) {
            Record(device, {}, take.input);
            QTRY_VERIFY_WITH_TIMEOUT(scratchBytes() >= 1.5 * kRate, kPatienceMs);
            const QString path = file(QStringLiteral("take %1.wav").arg(take.input));
            QCOMPARE(SaveAs(device, path), CaptureError::None);

            const SoundFile sound = ReadSoundFile(path);
            QVERIFY(sound.ok);
            const double level = RmsDecibels(sound, 0.2, sound.seconds() - 0.1);
            const QString report =
                QStringLiteral("input \"%1\": level %2 dB").arg(take.input).arg(level);
            if (take.tone)
                QVERIFY2(std::abs(level - kToneDecibels) <= 0.2, qPrintable(report));
            else
                QVERIFY2(level < -60, qPrintable(report));
        }
    }

    // An input the server does not have is named in the refusal; the device
    // records again once the input is one the server has.
    void aMissingInputIsRefusedByName() {
        Play(2.5, [](double) { return 1000.0; });
        PulseRecordingCapture device({scratch(), {}});
        QCOMPARE(device.Open({}, "no_such_source"), CaptureError::None);
        QCOMPARE(device.Start(), CaptureError::NoAudioServer);
        QCOMPARE(device.ErrorDetail(), QString("no_such_source: no such input"));
        QVERIFY(scratchFiles().isEmpty());

        QCOMPARE(device.Open({}, ""), CaptureError::None);
        QCOMPARE(device.Start(), CaptureError::None);
        QTRY_VERIFY_WITH_TIMEOUT(scratchBytes() > 0, kPatienceMs);
        QCOMPARE(SaveAs(device, file("default.wav")), CaptureError::None);
        QVERIFY(ReadSoundFile(file("default.wav")).ok);
    }

    // After a lost server the recording goes on from the chosen input, or
    // from the default input when the server has come back without it.
    void aReturningServerRecordsTheChosenInputIfItHasIt_data() {
        QTest::addColumn<bool>("inputBack");
        QTest::newRow("the chosen input is back") << true;
        QTest::newRow("the chosen input is gone") << false;
    }

    void aReturningServerRecordsTheChosenInputIfItHasIt() {
        QFETCH(bool, inputBack);
        PrivateServer server(
            QStringLiteral("/tmp/tdx-return-%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(server.ok());
        QVERIFY(LoadQuietSource(server.address()));
        Play(
            60, [](double) { return 1000.0; }, server.address());
        constexpr int kRate = 11025;
        PulseRecordingCapture device({scratch(), server.address()});
        QList<CaptureEvent> events;
        connect(&device, &CapturePort::reported, this,
                [&](const CaptureEvent& event) { events << event; });
        Record(device, {}, "quiet_source");
        QTRY_VERIFY_WITH_TIMEOUT(scratchBytes() >= kRate, kPatienceMs);

        server.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty(), kPatienceMs);
        QCOMPARE(events.first().kind, CaptureEvent::Kind::ServerLost);
        const qint64 before = scratchBytes();
        // Paused, the device does not try the server until it is set up again.
        QCOMPARE(device.Pause(), CaptureError::None);
        QVERIFY(server.Start());
        if (inputBack)
            QVERIFY(LoadQuietSource(server.address()));
        Play(
            60, [](double) { return 1000.0; }, server.address());
        QCOMPARE(device.Resume(), CaptureError::None);
        QTRY_VERIFY_WITH_TIMEOUT(events.size() >= 2, kPatienceMs);
        QCOMPARE(events[1].kind, CaptureEvent::Kind::ServerBack);
        // The window names the input recorded instead of the chosen one, as
        // the user knows it.
        QString description;
        for (const PulseSource& source : ListPulseSources(server.address()))
            description = source.name == "rec_source" ? source.description : description;
        QVERIFY(inputBack || !description.isEmpty());
        QCOMPARE(events[1].otherInput, inputBack ? QString() : description);
        // Long enough after the gap that the second tone has surely begun.
        constexpr double kAfterGap = 2.5;
        QTRY_VERIFY_WITH_TIMEOUT(scratchBytes() >= before + kAfterGap * kRate, kPatienceMs);
        QCOMPARE(SaveAs(device, file("return.wav")), CaptureError::None);

        const SoundFile sound = ReadSoundFile(file("return.wav"));
        QVERIFY(sound.ok);
        const double levelBefore = RmsDecibels(sound, 0.2, double(before) / kRate - 0.1);
        const double levelAfter = RmsDecibels(sound, sound.seconds() - 0.5, sound.seconds());
        const QString report =
            QStringLiteral("%1 dB before the gap, %2 dB after").arg(levelBefore).arg(levelAfter);
        QVERIFY2(levelBefore < -60, qPrintable(report));
        if (inputBack)
            QVERIFY2(levelAfter < -60, qPrintable(report));
        else
            QVERIFY2(std::abs(levelAfter - kToneDecibels) <= 1, qPrintable(report));
    }

    // A folder that cannot be made is named, with the system's reason.
    void aRefusedRecordNamesTheFolderAndTheCause_data() {
        QTest::addColumn<QString>("plainFile");
        QTest::addColumn<QString>("folder");
        QTest::newRow("a file in place of the folder") << "unsaved"
                                                       << "unsaved";
        QTest::newRow("a file in place of its parent") << "data"
                                                       << "data/unsaved";
    }

    void aRefusedRecordNamesTheFolderAndTheCause() {
        QFETCH(QString, plainFile);
        QFETCH(QString, folder);
        QFile blocker(file(plainFile));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        PulseRecordingCapture device({file(folder), {}});
        QCOMPARE(device.Open({}, {}), CaptureError::None);
        QVERIFY(device.ErrorDetail().isEmpty());
        QCOMPARE(device.Start(), CaptureError::WriteFailed);
        QCOMPARE(device.ErrorDetail(), file(folder) + ": " + qt_error_string(ENOTDIR));
        // A refusal with nothing to add leaves nothing of the one before.
        QCOMPARE(device.Pause(), CaptureError::NotReady);
        QVERIFY(device.ErrorDetail().isEmpty());
    }

    void tellsTheFreeSpaceWhereRecordingsAreKept_data() {
        QTest::addColumn<bool>("made");
        QTest::newRow("folder not made yet") << false;
        QTest::newRow("folder made") << true;
    }

    void tellsTheFreeSpaceWhereRecordingsAreKept() {
        QFETCH(bool, made);
        if (made)
            QVERIFY(QDir().mkpath(scratch()));
        const PulseRecordingCapture device({scratch(), {}});
        QVERIFY(device.FreeRecordingSpace() > 0);
    }
};

QTEST_GUILESS_MAIN(TestPulseRecordingCapture)
#include "tst_pulserecordingcapture.moc"
