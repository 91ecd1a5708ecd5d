// The meters on the private audio server: the level input names the server's
// sources and measures the chosen one; a recording measures its own sound,
// and the window shows both.
#include "core/meter/levelmeter.h"
#include "gui/mainwindow/mainwindowrun.h"
#include "gui/meter/cliplight.h"
#include "gui/meter/levelbar.h"
#include "platform/linux/pulse/pulselevelinput.h"
#include "platform/linux/pulse/pulserecordingcapture.h"
#include "platform/testsignal.h"

#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>

namespace {

// Waits for what a busy machine may take a while to do.
constexpr int kPatienceMs = 20000;
// A sine of half full scale peaks at -6.02 dBFS.
const double kHalfScaleDecibels = 20 * std::log10(0.5);
// Each hand-over carries at least 100 ms of sound, counted in whole ms.
constexpr qint64 kLeastSoundMs = 99;

double Decibels(const LevelBar* bar) {
    return bar->decibels();
}

} // namespace

class TestMeterAudio : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir_;
    QProcess player_;

    // Plays a 1 kHz sine of `amplitude` (1: full scale) into the server, in
    // both channels or the left one only.
    void Play(double amplitude, bool leftOnly) {
        const QString tone = dir_.filePath("tone.wav");
        QVERIFY(WriteSineFile(
            tone, 30, [](double) { return 1000.0; }, amplitude, leftOnly));
        player_.start("paplay", {"--device=rec_sink", tone});
        QVERIFY(player_.waitForStarted());
    }

    void StopPlaying() {
        player_.kill();
        player_.waitForFinished();
    }

  private slots:
    void cleanup() { StopPlaying(); }

    void theInputIsMeasuredUntilReset() {
        PulseLevelInput input;
        const QList<LevelInput::Device> devices = input.Devices();
        QVERIFY(!devices.isEmpty());
        for (qsizetype i = 0; i < devices.size(); ++i)
            QCOMPARE(devices[i].id, int(i));

        QList<AudioLevels> measured;
        connect(&input, &LevelInput::levels, this,
                [&](const AudioLevels& levels) { measured.append(levels); });
        QVERIFY(input.Open(LevelInput::kDefaultDevice));
        QTRY_VERIFY_WITH_TIMEOUT(measured.size() >= 10, kPatienceMs);
        for (const AudioLevels& levels : measured) {
            QCOMPARE(levels.channels, 2);
            QVERIFY2(levels.ms >= kLeastSoundMs, qPrintable(QString::number(levels.ms)));
        }
        input.Reset();
        const qsizetype before = measured.size();
        QTest::qWait(300);
        QCOMPARE(measured.size(), before);
        QVERIFY(!input.Open(devices.size())); // no such device
    }

    // Each device carries the server's own name for its source, which a
    // settings file keeps, and tells a monitor from a source of its own.
    void devicesNameTheirSourcesAndTellMonitors_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("monitor");
        QTest::newRow("the null sink's monitor") << "rec_sink.monitor" << true;
        QTest::newRow("the loopback sink's monitor") << "loop_sink.monitor" << true;
        QTest::newRow("the remap source") << "rec_source" << false;
    }

    void devicesNameTheirSourcesAndTellMonitors() {
        QFETCH(QString, source);
        QFETCH(bool, monitor);
        PulseLevelInput input;
        const QList<LevelInput::Device> devices = input.Devices();
        const auto device =
            std::find_if(devices.begin(), devices.end(),
                         [&](const LevelInput::Device& d) { return d.source == source; });
        QVERIFY2(device != devices.end(), qPrintable(source));
        QCOMPARE(device->monitor, monitor);
        QCOMPARE(device->name.startsWith("Monitor of "), monitor);
    }

    // The recording's levels cover the sound written, and peak where it does.
    void aRecordingsLevelsMatchItsSound() {
        Play(0.5, false);
        PulseRecordingCapture device({dir_.filePath("unsaved"), {}});
        QList<AudioLevels> measured;
        connect(&device, &CapturePort::levels, this,
                [&](const AudioLevels& levels) { measured.append(levels); });
        QCOMPARE(device.Open({44100, 2, 16}, {}), CaptureError::None);
        QCOMPARE(device.Start(), CaptureError::None);
        auto soundMs = [&] {
            qint64 sum = 0;
            for (const AudioLevels& levels : measured)
                sum += levels.ms;
            return sum;
        };
        QTRY_VERIFY_WITH_TIMEOUT(soundMs() >= 2000, kPatienceMs);
        device.Stop();
        QTest::qWait(200); // what was on its way arrives
        QSignalSpy saved(&device, &CapturePort::saveFinished);
        device.Save(dir_.filePath("take.wav"));
        QVERIFY(!saved.isEmpty() || saved.wait(kPatienceMs));
        const SoundFile sound = ReadSoundFile(dir_.filePath("take.wav"));
        QVERIFY(sound.ok);

        // All but the last 75 ms or so, which no hand-over had yet.
        const qint64 fileMs = sound.frames * 1000 / sound.samplesPerSecond;
        QVERIFY2(soundMs() <= fileMs && soundMs() >= fileMs - 100,
                 qPrintable(QString("levels of %1 ms, %2 ms written").arg(soundMs()).arg(fileMs)));
        float loudest = 0;
        for (const AudioLevels& levels : measured) {
            QCOMPARE(levels.channels, 2);
            QVERIFY2(levels.ms >= kLeastSoundMs, qPrintable(QString::number(levels.ms)));
            loudest = std::max(loudest, levels.peaks[0]);
        }
        float written = 0;
        for (float sample : sound.firstChannel)
            written = std::max(written, std::abs(sample));
        QVERIFY2(std::abs(loudest - written) < 0.001,
                 qPrintable(QString("levels %1, file %2").arg(loudest).arg(written)));
        QVERIFY2(std::abs(20 * std::log10(loudest) - kHalfScaleDecibels) < 0.3,
                 qPrintable(QString::number(20 * std::log10(loudest))));
    }

    // A tone in the left channel shows on the left bar only.
    void aLeftToneShowsOnTheLeftBar() {
        Play(0.5, true);
        Run run;
        PulseLevelInput input;
        run.realInput = &input;
        MainWindow& form = run.Load();
        QVERIFY(run.dialogs.messages.isEmpty());
        QTest::mousePress(Find<LevelBar>(form, "leftMeter"), Qt::LeftButton);
        QVERIFY(form.meterOn());
        const LevelBar* left = Find<LevelBar>(form, "leftMeter");
        const LevelBar* right = Find<LevelBar>(form, "rightMeter");
        QTRY_VERIFY2_WITH_TIMEOUT(std::abs(Decibels(left) - kHalfScaleDecibels) < 0.3,
                                  qPrintable(QString::number(Decibels(left))), kPatienceMs);
        QCOMPARE(Decibels(right), LevelMeter::kFloorDecibels);
        QVERIFY(run.dialogs.messages.isEmpty());
        QTest::mousePress(Find<LevelBar>(form, "rightMeter"), Qt::LeftButton);
        QVERIFY(left->off());
    }

    // While a real recording runs, the meters show its sound: a full-scale
    // tone reads 0 dBFS, and when it stops the bars fall.
    void theMetersFollowARealRecording() {
        Play(1.0, false);
        Run run;
        PulseLevelInput input;
        PulseRecordingCapture device({dir_.filePath("unsaved"), {}});
        run.realInput = &input;
        run.realCapture = &device;
        run.WriteFolder(run.recordings());
        MainWindow& form = run.Load();
        Find<QRadioButton>(form, "cdOption")->click();
        Find<QRadioButton>(form, "stereoOption")->click();
        Find<QPushButton>(form, "recordButton")->click();
        QCOMPARE(run.recorder->state(), RecorderState::Recording);

        const LevelBar* left = Find<LevelBar>(form, "leftMeter");
        const LevelBar* right = Find<LevelBar>(form, "rightMeter");
        QTRY_VERIFY2_WITH_TIMEOUT(
            Decibels(left) > -0.1 && Decibels(right) > -0.1,
            qPrintable(QString("%1 %2").arg(Decibels(left)).arg(Decibels(right))), kPatienceMs);
        QVERIFY(left->holdDecibels() > -0.1);
        QVERIFY(Find<ClipLight>(form, "leftClipLight")->lit());

        StopPlaying();
        QTRY_VERIFY2_WITH_TIMEOUT(Decibels(left) < -40, qPrintable(QString::number(Decibels(left))),
                                  kPatienceMs);
        QVERIFY(!left->off());
        Find<QPushButton>(form, "stopButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(run.recorder->state(), RecorderState::Idle, kPatienceMs);
        QVERIFY(left->off());
        QVERIFY(Find<ClipLight>(form, "leftClipLight")->lit()); // until clicked
        QVERIFY(run.dialogs.messages.isEmpty());
    }
};

QTEST_MAIN(TestMeterAudio)
#include "tst_meteraudio.moc"
