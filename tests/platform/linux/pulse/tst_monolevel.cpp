// A mono recording holds the average of the input's channels on every sound
// server: this test runs once under the private PulseAudio server and once
// under the private PipeWire server, and expects the same levels from both.
// Levels are those of a sine against a full-scale sine (a sine's RMS in dB,
// plus 3.01), so a tone of half full scale is at -6 dB.
#include "platform/linux/pulse/pulserecordingcapture.h"
#include "platform/testsignal.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kToneAmplitude = 0.5;
const double kToneDecibels = 20 * std::log10(kToneAmplitude);
// The average of the tone and silence.
const double kHalfToneDecibels = 20 * std::log10(kToneAmplitude / 2);
// Below this a channel counts as silent.
constexpr double kSilentDecibels = -60;
constexpr double kToleranceDecibels = 0.3;

// Levels are taken in windows of 50 periods of the tone. Only windows where
// the tone sounds in the first channel count, so neither the time before it
// arrives nor a dropout of the server does, and the level is the median of
// theirs, which the tail of the row before's tone does not move.
constexpr double kWindowSeconds = 0.05;
constexpr double kSoundingDecibels = -40;
// How much of the tone is measured.
constexpr double kMeasuredSeconds = 1.5;
// Waits for what a busy machine may take a while to do.
constexpr int kPatienceMs = 30000;

// An input of one channel, the left one of the test sink's two.
constexpr char kMonoInput[] = "tandix_mono_source";

enum class Tone { BothChannels, LeftOnly };

QByteArray Pactl(const QStringList& arguments, bool* ok) {
    QProcess pactl;
    pactl.start("pactl", arguments);
    *ok = pactl.waitForFinished() && pactl.exitStatus() == QProcess::NormalExit &&
          pactl.exitCode() == 0;
    return pactl.readAllStandardOutput().trimmed();
}

// The level of a sine over `frames` samples from `start`, against a
// full-scale sine.
double SineDecibels(const QVector<float>& samples, qsizetype start, qsizetype frames) {
    double sum = 0;
    for (qsizetype i = start; i < start + frames; ++i)
        sum += double(samples[i]) * samples[i];
    return 10 * std::log10(2 * sum / double(frames));
}

qsizetype WindowFrames(const SoundFile& sound) {
    return qRound(kWindowSeconds * sound.samplesPerSecond);
}

// Where the windows begin in which the tone sounds.
QList<qsizetype> SoundingWindows(const SoundFile& sound) {
    QList<qsizetype> starts;
    const qsizetype window = WindowFrames(sound);
    for (qsizetype start = 0; sound.ok && start + window <= sound.firstChannel.size();
         start += window) {
        if (SineDecibels(sound.firstChannel, start, window) > kSoundingDecibels)
            starts << start;
    }
    return starts;
}

double MeasuredSeconds(const SoundFile& sound) {
    return SoundingWindows(sound).size() * kWindowSeconds;
}

// The median level of `channel` in the windows where the tone sounds.
double Decibels(const SoundFile& sound, int channel) {
    const QVector<float>& samples = channel == 0 ? sound.firstChannel : sound.secondChannel;
    QList<double> levels;
    for (qsizetype start : SoundingWindows(sound))
        levels << SineDecibels(samples, start, WindowFrames(sound));
    if (levels.isEmpty())
        return -INFINITY;
    std::sort(levels.begin(), levels.end());
    return levels[levels.size() / 2];
}

} // namespace

Q_DECLARE_METATYPE(AudioFormat)
Q_DECLARE_METATYPE(Tone)

class TestMonoLevel : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir tones_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> player_;
    QByteArray monoInputModule_;

    QString tonePath(Tone tone) const {
        return tones_.filePath(tone == Tone::LeftOnly ? "left.wav" : "both.wav");
    }

    QString scratch() const { return dir_->filePath("unsaved"); }
    // The one unsaved recording, read while it grows; not ok while there is none.
    SoundFile unsaved() const {
        const QStringList files = QDir(scratch()).entryList(QDir::Files | QDir::Hidden);
        return files.size() == 1 ? ReadSoundFile(QDir(scratch()).filePath(files.first()))
                                 : SoundFile{};
    }

    // Plays the tone into the test sink until the test ends.
    void Play(Tone tone) {
        player_ = std::make_unique<QProcess>();
        player_->start("paplay", {"--device=rec_sink", tonePath(tone)});
        QVERIFY(player_->waitForStarted());
    }

  private slots:
    // A 1 kHz tone, longer than any wait for it, and an input that takes the
    // left channel alone, as a microphone of one channel would give it.
    void initTestCase() {
        QVERIFY(tones_.isValid());
        for (Tone tone : {Tone::BothChannels, Tone::LeftOnly}) {
            QVERIFY(WriteSineFile(
                tonePath(tone), 60, [](double) { return 1000.0; }, kToneAmplitude,
                tone == Tone::LeftOnly));
        }
        bool ok = false;
        monoInputModule_ =
            Pactl({"load-module", "module-remap-source",
                   QStringLiteral("source_name=%1").arg(kMonoInput), "master=rec_sink.monitor",
                   "channels=1", "channel_map=mono", "master_channel_map=front-left"},
                  &ok);
        QVERIFY2(ok, "cannot load an input of one channel");
    }

    void cleanupTestCase() {
        bool ok = false;
        if (!monoInputModule_.isEmpty())
            Pactl({"unload-module", QString::fromUtf8(monoInputModule_)}, &ok);
    }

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

    void eachChannelHoldsItsLevel_data() {
        QTest::addColumn<AudioFormat>("format");
        QTest::addColumn<Tone>("tone");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QList<double>>("levels"); // of each channel

        const AudioFormat mono16{44100, 1, 16};
        const AudioFormat mono8{11025, 1, 8};
        const AudioFormat stereo16{44100, 2, 16};
        const AudioFormat stereo8{22050, 2, 8};
        const double tone = kToneDecibels;
        const double half = kHalfToneDecibels;
        const double silent = kSilentDecibels;
        QTest::newRow("16-bit mono of a tone in both channels")
            << mono16 << Tone::BothChannels << "" << QList<double>{tone};
        QTest::newRow("8-bit mono of a tone in both channels")
            << mono8 << Tone::BothChannels << "" << QList<double>{tone};
        QTest::newRow("16-bit stereo of a tone in both channels")
            << stereo16 << Tone::BothChannels << "" << QList<double>{tone, tone};
        QTest::newRow("8-bit stereo of a tone in both channels")
            << stereo8 << Tone::BothChannels << "" << QList<double>{tone, tone};
        QTest::newRow("16-bit mono of a tone in the left channel")
            << mono16 << Tone::LeftOnly << "" << QList<double>{half};
        QTest::newRow("8-bit mono of a tone in the left channel")
            << mono8 << Tone::LeftOnly << "" << QList<double>{half};
        QTest::newRow("16-bit stereo of a tone in the left channel")
            << stereo16 << Tone::LeftOnly << "" << QList<double>{tone, silent};
        // The server gives the one channel in both, so their average is it.
        QTest::newRow("16-bit mono from an input of one channel")
            << mono16 << Tone::LeftOnly << kMonoInput << QList<double>{tone};
        QTest::newRow("8-bit mono from an input of one channel")
            << mono8 << Tone::LeftOnly << kMonoInput << QList<double>{tone};
        QTest::newRow("16-bit stereo from an input of one channel")
            << stereo16 << Tone::LeftOnly << kMonoInput << QList<double>{tone, tone};
    }

    void eachChannelHoldsItsLevel() {
        QFETCH(AudioFormat, format);
        QFETCH(Tone, tone);
        QFETCH(QString, input);
        QFETCH(QList<double>, levels);

        Play(tone);
        PulseRecordingCapture device({scratch(), {}});
        QCOMPARE(device.Open(format, input), CaptureError::None);
        QCOMPARE(device.Start(), CaptureError::None);
        // However late the tone arrives, enough of it is measured.
        QTRY_VERIFY_WITH_TIMEOUT(MeasuredSeconds(unsaved()) >= kMeasuredSeconds, kPatienceMs);
        device.Stop();
        QSignalSpy saved(&device, &CapturePort::saveFinished);
        const QString path = dir_->filePath("take.wav");
        device.Save(path);
        QVERIFY(!saved.isEmpty() || saved.wait(kPatienceMs));
        QCOMPARE(saved.first().first().value<CaptureError>(), CaptureError::None);

        const SoundFile sound = ReadSoundFile(path);
        QVERIFY(sound.ok);
        QCOMPARE(sound.channels, format.channels);
        QCOMPARE(sound.samplesPerSecond, format.samplesPerSecond);
        QVERIFY(MeasuredSeconds(sound) >= kMeasuredSeconds);
        for (int channel = 0; channel < format.channels; ++channel) {
            const double level = Decibels(sound, channel);
            const QString report = QStringLiteral("channel %1: %2 dB, expected %3 dB")
                                       .arg(channel)
                                       .arg(level, 0, 'f', 3)
                                       .arg(levels[channel], 0, 'f', 3);
            qInfo("%s", qPrintable(report));
            if (levels[channel] == kSilentDecibels)
                QVERIFY2(level < kSilentDecibels, qPrintable(report));
            else
                QVERIFY2(std::abs(level - levels[channel]) <= kToleranceDecibels,
                         qPrintable(report));
        }
    }
};

QTEST_GUILESS_MAIN(TestMonoLevel)
#include "tst_monolevel.moc"
