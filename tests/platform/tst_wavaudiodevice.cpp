// The capture device against a private audio server: a tone played into the
// server's null sink comes back through the default source into the file.
#include "platform/linux/wavaudiodevice.h"
#include "platform/testsignal.h"
#include "recorder/qualitypreset.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A sine of half full scale: its RMS level is 20 log10(0.5 / sqrt(2)).
constexpr double kToneAmplitude = 0.5;
// 0.5 / √2 ≈ 0.354, which puts the expected RMS level at about −9.03 dB.
const double kToneDecibels = 20 * std::log10(kToneAmplitude / std::sqrt(2.0));

// Every test opens the device under the alias "capture".
const QString kOpen = QStringLiteral("open new type waveaudio alias capture");

// The path is appended unquoted, because a save takes the whole rest of the line as its path,
// blanks included.
QString Save(const QString& path) {
    return QStringLiteral("save capture ") + path;
}

// A second private server that a test may stop while recording.
class PrivateServer {
  public:
    // Runs the program named by TANDIX_PULSE_FIXTURE with "start" and the folder. ok() is true
    // only when it exits with 0.
    explicit PrivateServer(const QString& folder) : folder_(folder) {
        ok_ = QProcess::execute(qEnvironmentVariable("TANDIX_PULSE_FIXTURE"), {"start", folder_}) ==
              0;
    }
    // Stopping in the destructor ends the server even when a failed check returns early, so Stop
    // may run twice.
    ~PrivateServer() { Stop(); }
    void Stop() {
        QProcess::execute(qEnvironmentVariable("TANDIX_PULSE_FIXTURE"), {"stop", folder_});
    }
    bool ok() const { return ok_; }
    // The native socket lies under the server's folder, prefixed with "unix:".
    QByteArray address() const {
        return "unix:" + QFile::encodeName(folder_) + "/run/pulse/native";
    }

  private:
    QString folder_;
    bool ok_ = false;
};

} // namespace

class TestWaveAudioDevice : public QObject {
    Q_OBJECT

  private:
    // Both the folder and the player are created per test by init and Play, and released in
    // cleanup.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> player_;

    // The scratch folder handed to the device lies inside the test folder. scratchFiles lists
    // hidden files too, so any leftover scratch file counts.
    QString scratch() const { return dir_->filePath("unsaved"); }
    QString file(const QString& name) const { return dir_->filePath(name); }
    QStringList scratchFiles() const {
        return QDir(scratch()).entryList(QDir::Files | QDir::Hidden);
    }

    // Plays `seconds` of a sine into the server and waits until it sounds.
    void Play(double seconds, const std::function<double(double)>& frequencyAt) {
        // The tone is written into the test folder, which is why "tone.wav" appears in later
        // folder listings.
        const QString tone = file("tone.wav");
        QVERIFY(WriteSineFile(tone, seconds, frequencyAt, kToneAmplitude));
        player_ = std::make_unique<QProcess>();
        // paplay plays into the null sink "rec_sink", and the 300 ms wait lets the sound reach the
        // server before recording starts.
        player_->start("paplay", {"--device=rec_sink", tone});
        QVERIFY(player_->waitForStarted());
        QTest::qWait(300);
    }

    void Record(WaveAudioDevice& device, const QStringList& setCommands = {}) {
        // "close all" first makes a reused device start from nothing.
        QCOMPARE(device.Send("close all"), DeviceError::None);
        QCOMPARE(device.Send(kOpen), DeviceError::None);
        // The answers to the set commands are not checked, since one row sends a contradictory
        // format on purpose.
        for (const QString& command : setCommands)
            device.Send(command);
        QCOMPARE(device.Send("seek capture to start"), DeviceError::None);
        QCOMPARE(device.Send("record capture"), DeviceError::None);
    }

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    // The player is killed and waited for before the folder is removed, so no process still holds
    // the tone file.
    void cleanup() {
        if (player_) {
            player_->kill();
            player_->waitForFinished();
            player_.reset();
        }
        dir_.reset();
    }

    void recordsEachFormatAtTheToneLevel_data() {
        QTest::addColumn<QStringList>("setCommands");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sampleType");

        // Before any set command the device records at 11025 Hz, mono, 8-bit.
        QTest::newRow("before any set command")
            << QStringList() << 11025 << 1 << int(SF_FORMAT_PCM_U8);
        // Each quality preset runs in mono and in stereo; stereo is expected as 16-bit and mono as
        // 8-bit.
        for (Quality quality : {Quality::Telephone, Quality::Radio, Quality::CD}) {
            for (bool stereo : {false, true}) {
                const QualityPreset preset = PresetFor(quality, stereo);
                QTest::addRow("%d Hz %s", preset.samplesPerSecond, stereo ? "stereo" : "mono")
                    << QStringList{PresetCommand(preset)} << preset.samplesPerSecond
                    << preset.channels << int(stereo ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_U8);
            }
        }
        // Byte rate and alignment of 8-bit mono with 16-bit stereo's bit depth.
        QTest::newRow("a contradictory set keeps the format")
            << QStringList{PresetCommand(PresetFor(Quality::CD, true)),
                           "set capture   format tag 1 channels 1 samplespersec 22050 bytespersec "
                           "22050 "
                           "alignment 1 bitspersample 16"}
            << 44100 << 2 << int(SF_FORMAT_PCM_16);
    }

    void recordsEachFormatAtTheToneLevel() {
        QFETCH(QStringList, setCommands);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, sampleType);

        // 3.5 s of tone covers the 300 ms start wait plus the 2 s recording.
        Play(3.5, [](double) { return 1000.0; });
        WaveAudioDevice device({scratch(), {}});
        Record(device, setCommands);
        // The saved length must be within 5% of the time measured between record and stop; for
        // 2.05 s that is 1.9475–2.1525 s.
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(2000);
        QCOMPARE(device.Send("stop capture"), DeviceError::None);
        const double seconds = clock.elapsed() / 1000.0;
        QCOMPARE(device.Send(Save(file("take.wav"))), DeviceError::None);
        QCOMPARE(device.Send("close capture"), DeviceError::None);

        const SoundFile sound = ReadSoundFile(file("take.wav"));
        QVERIFY(sound.ok);
        QCOMPARE(sound.format, SF_FORMAT_WAV | sampleType);
        QCOMPARE(sound.samplesPerSecond, rate);
        QCOMPARE(sound.channels, channels);
        QVERIFY2(std::abs(sound.seconds() - seconds) <= 0.05 * seconds,
                 qPrintable(QString("%1 s recorded in %2 s").arg(sound.seconds()).arg(seconds)));
        // The level is measured from 0.2 s until 0.1 s before the end, which skips the edges, and
        // must lie within 0.2 dB of about −9.03 dB.
        const double level = RmsDecibels(sound, 0.2, sound.seconds() - 0.1);
        QVERIFY2(std::abs(level - kToneDecibels) <= 0.2,
                 qPrintable(QString("level %1 dB, tone %2 dB").arg(level).arg(kToneDecibels)));
        // After the save and the close, the scratch folder must hold no file.
        QVERIFY(scratchFiles().isEmpty());
    }

    // A rising tone recorded for 1 s, paused for 1 s, recorded for 1 s: the
    // file holds 2 s and the pitch jumps once by what was paused.
    void pausedSoundIsLeftOut() {
        constexpr double kRise = 400; // Hz per second
        // The pitch rises 400 Hz per second from 300 Hz. A 1 s pause skips 400 Hz of that rise, so
        // the saved pitch jumps by about 400 Hz where the two parts meet.
        Play(5, [&](double t) { return 300 + kRise * t; });
        WaveAudioDevice device({scratch(), {}});
        Record(device, {PresetCommand(PresetFor(Quality::CD, true))});
        QTest::qWait(1000);
        QCOMPARE(device.Send("pause capture"), DeviceError::None);
        QTest::qWait(1000);
        QCOMPARE(device.Send("record capture"), DeviceError::None);
        QTest::qWait(1000);
        // The save is sent while the device is still recording, with no stop before it.
        QCOMPARE(device.Send(Save(file("paused.wav"))), DeviceError::None);

        const SoundFile sound = ReadSoundFile(file("paused.wav"));
        QVERIFY(sound.ok);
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
        // Both the folder and the file name contain blanks, and the file name starts with one.
        const QString path = file("My Recordings 2006/ take one .wav");
        WaveAudioDevice device({scratch(), {}});
        Record(device);
        QTest::qWait(500);
        QCOMPARE(device.Send(Save(path)), DeviceError::None);
        QVERIFY(ReadSoundFile(path).ok);
    }

    // A refused save keeps the recording, so it can still be saved elsewhere.
    void refusedSavesKeepTheRecording() {
        Play(1.5, [](double) { return 1000.0; });
        QFile existing(file("taken.wav"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep");
        existing.close();

        WaveAudioDevice device({scratch(), {}});
        Record(device);
        QTest::qWait(500);
        // An existing target is refused with FileExists and its content "keep" stays untouched; a
        // missing folder is refused with CannotSave.
        QCOMPARE(device.Send(Save(file("taken.wav"))), DeviceError::FileExists);
        QCOMPARE(device.Send(Save(file("no such folder/x.wav"))), DeviceError::CannotSave);
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("keep"));
        // QDir::Files leaves out the scratch folder, so the listing shows that neither refused
        // save left a file behind.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"taken.wav", "tone.wav"}));

        QCOMPARE(device.Send(Save(file("free.wav"))), DeviceError::None);
        const SoundFile sound = ReadSoundFile(file("free.wav"));
        QVERIFY(sound.ok);
        QVERIFY(sound.seconds() >= 0.4);
        // The successful save took the recording, so a second save finds nothing to save.
        QCOMPARE(device.Send(Save(file("again.wav"))), DeviceError::NothingRecorded);
    }

    void seekAndCloseDiscardWhatWasNotSaved() {
        Play(2.5, [](double) { return 1000.0; });
        WaveAudioDevice device({scratch(), {}});
        Record(device);
        QTest::qWait(600);
        QCOMPARE(device.Send("stop capture"), DeviceError::None);
        // Stop followed by seek to start throws away the first 0.6 s, so second.wav holds only the
        // roughly 0.4 s recorded afterwards.
        QCOMPARE(device.Send("seek capture to start"), DeviceError::None);
        QCOMPARE(device.Send("record capture"), DeviceError::None);
        QTest::qWait(400);
        QCOMPARE(device.Send(Save(file("second.wav"))), DeviceError::None);
        const SoundFile sound = ReadSoundFile(file("second.wav"));
        QVERIFY2(sound.seconds() > 0.3 && sound.seconds() < 0.5,
                 qPrintable(QString::number(sound.seconds())));

        // Recording again after a save starts a single new scratch file, which "close capture"
        // removes along with the alias.
        QCOMPARE(device.Send("record capture"), DeviceError::None);
        QTest::qWait(200);
        QCOMPARE(scratchFiles().size(), 1);
        QCOMPARE(device.Send("close capture"), DeviceError::None);
        QVERIFY(scratchFiles().isEmpty());
        QCOMPARE(device.Send("record capture"), DeviceError::UnknownDevice);
    }

    // While recording, the scratch file is a playable WAV lacking at most the
    // last second, so a crash loses no more.
    void scratchFileIsPlayableWhileRecording() {
        Play(2.5, [](double) { return 1000.0; });
        WaveAudioDevice device({scratch(), {}});
        Record(device, {PresetCommand(PresetFor(Quality::CD, true))});
        QElapsedTimer clock;
        clock.start();
        // The test copies the file after 1.6 s. It must play and must lack no more than 1 s of the
        // elapsed time.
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

    void keepsTheSoundWhenTheServerIsLost() {
        // The folder name carries the process id, so runs at the same time do not share a server.
        PrivateServer server(
            QStringLiteral("/tmp/tdx-lost-%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(server.ok());
        WaveAudioDevice device({scratch(), server.address()});
        Record(device);
        QTest::qWait(1000);
        // After the server stops, commands that need it answer NoAudioServer, yet the roughly 1 s
        // already captured is kept and saves.
        server.Stop();
        QTest::qWait(300);
        QCOMPARE(device.Send("stop capture"), DeviceError::NoAudioServer);
        QCOMPARE(device.Send("record capture"), DeviceError::NoAudioServer);
        QCOMPARE(device.Send(Save(file("lost.wav"))), DeviceError::None);
        const SoundFile sound = ReadSoundFile(file("lost.wav"));
        QVERIFY(sound.ok);
        QVERIFY2(sound.seconds() >= 0.9 && sound.seconds() <= 1.5,
                 qPrintable(QString::number(sound.seconds())));
    }

    void answersAnErrorWithoutAServer() {
        // An unreachable server still lets the device open. Recording fails, stopping is accepted,
        // nothing is there to save, and no scratch or target file is left.
        WaveAudioDevice device({scratch(), "unix:/nonexistent/tandix/native"});
        QCOMPARE(device.Send(kOpen), DeviceError::None);
        QCOMPARE(device.Send("record capture"), DeviceError::NoAudioServer);
        QCOMPARE(device.Send("stop capture"), DeviceError::None);
        QCOMPARE(device.Send(Save(file("none.wav"))), DeviceError::NothingRecorded);
        QVERIFY(scratchFiles().isEmpty());
        QVERIFY(!QFile::exists(file("none.wav")));
    }

    // Unsaved sound kept on another file system is copied, not moved. The copy
    // leaves the event loop running and reports how far it has come; commands
    // that arrive meanwhile are turned away.
    void savesAcrossFileSystems() {
        // The save can only be a copy when /dev/shm is on another device than the test folder, as
        // the st_dev comparison checks; otherwise the test is skipped.
        QTemporaryDir elsewhere(QStringLiteral("/dev/shm/tandix-XXXXXX"));
        struct stat here {
        }, there{};
        if (!elsewhere.isValid() || stat(QFile::encodeName(dir_->path()), &here) != 0 ||
            stat(QFile::encodeName(elsewhere.path()), &there) != 0 || here.st_dev == there.st_dev)
            QSKIP("needs /dev/shm on a file system other than the test folder's");

        Play(6, [](double) { return 1000.0; });
        WaveAudioDevice device({elsewhere.filePath("unsaved"), {}});
        // About 3 MiB in 4 s: several chunks to copy and report.
        Record(device, {"set capture format tag 1 channels 2 samplespersec 192000 bytespersec "
                        "768000 alignment 4 bitspersample 16"});
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(4000);
        QCOMPARE(device.Send("stop capture"), DeviceError::None);
        const double seconds = clock.elapsed() / 1000.0;

        QList<int> percents;
        DeviceError nested = DeviceError::None;
        // At the first progress report the observer sends "close all" from inside the save, which
        // must be turned away with NotReady, and it records every percentage.
        device.SetProgressObserver([&](int percent) {
            if (percents.isEmpty())
                nested = device.Send("close all");
            percents << percent;
        });
        // Posted before the copy starts, so only an event loop running inside
        // Send() can deliver it before Send() returns.
        QObject context;
        bool delivered = false;
        QMetaObject::invokeMethod(
            &context, [&] { delivered = true; }, Qt::QueuedConnection);
        QCOMPARE(device.Send(Save(file("copied.wav"))), DeviceError::None);
        QVERIFY(delivered);
        QCOMPARE(nested, DeviceError::NotReady);
        const QString reports = QDebug::toString(percents);
        // At least three reports are needed, starting at 0 and ending at 100. adjacent_find with
        // greater_equal finds the first pair where a value is not below its successor, so reaching
        // end means the percentages strictly rise.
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
        // The copy empties the scratch folder on the other file system, and the test folder gains
        // only copied.wav.
        QVERIFY(QDir(elsewhere.filePath("unsaved")).isEmpty());
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"copied.wav", "tone.wav"}));
    }
};

QTEST_GUILESS_MAIN(TestWaveAudioDevice)
#include "tst_wavaudiodevice.moc"
