// The meters on the private audio server: the wave input names the server's
// sources, cuts what the server delivers into exact buffers, and a tone in
// the left channel shows on the "L" bar only.
#include "gui/mainwindow/mainwindowrun.h"
#include "platform/linux/pulsewaveinput.h"
#include "platform/testsignal.h"

#include <QProcess>
#include <QProgressBar>

namespace {
// A sine of half full scale in 8-bit: RMS of 0.5 / sqrt(2) of 128.
const double kToneLevel = 0.5 / std::sqrt(2.0) * 128;
} // namespace

class TestMeterAudio : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir_;
    QProcess player_;

    void PlayLeftTone() {
        const QString tone = dir_.filePath("left.wav");
        QVERIFY(WriteSineFile(
            tone, 4, [](double) { return 1000.0; }, 0.5, true));
        player_.start("paplay", {"--device=rec_sink", tone});
        QVERIFY(player_.waitForStarted());
        QTest::qWait(300);
    }

  private slots:
    void cleanup() {
        player_.kill();
        player_.waitForFinished();
    }

    void inputDeliversExactBuffersUntilReset() {
        PulseWaveInput input;
        const QList<WaveInput::Device> devices = input.Devices();
        QVERIFY(!devices.isEmpty());
        QVERIFY(std::any_of(devices.begin(), devices.end(), [](const WaveInput::Device& d) {
            return d.name.startsWith("Monitor of");
        }));
        for (qsizetype i = 0; i < devices.size(); ++i)
            QCOMPARE(devices[i].id, int(i));

        QList<QByteArray> buffers;
        connect(&input, &WaveInput::bufferReady, this,
                [&](const QByteArray& buffer) { buffers.append(buffer); });
        QVERIFY(input.Open(WaveInput::kDefaultDevice));
        QTest::qWait(1000);
        // 11025 frames of 2 bytes a second: about 43 buffers.
        QVERIFY2(buffers.size() >= 30 && buffers.size() <= 50,
                 qPrintable(QString::number(buffers.size())));
        for (const QByteArray& buffer : buffers)
            QCOMPARE(buffer.size(), 512);
        input.Reset();
        const qsizetype before = buffers.size();
        QTest::qWait(300);
        QCOMPARE(buffers.size(), before);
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
        PulseWaveInput input;
        const QList<WaveInput::Device> devices = input.Devices();
        const auto device =
            std::find_if(devices.begin(), devices.end(),
                         [&](const WaveInput::Device& d) { return d.source == source; });
        QVERIFY2(device != devices.end(), qPrintable(source));
        QCOMPARE(device->monitor, monitor);
        QCOMPARE(device->name.startsWith("Monitor of "), monitor);
    }

    void leftToneShowsOnTheLeftBar() {
        PlayLeftTone();
        Run run;
        PulseWaveInput input;
        run.realInput = &input;
        MainWindow& form = run.Load();
        QVERIFY(run.dialogs.messages.isEmpty());
        QTest::mousePress(Find<QProgressBar>(form, "leftMeter"), Qt::LeftButton);
        QVERIFY(form.meterOn());
        QTest::qWait(500);
        QVERIFY2(std::abs(Find<QProgressBar>(form, "leftMeter")->value() - kToneLevel) <= 3,
                 qPrintable(QString::number(Find<QProgressBar>(form, "leftMeter")->value())));
        QVERIFY2(Find<QProgressBar>(form, "rightMeter")->value() <= 1,
                 qPrintable(QString::number(Find<QProgressBar>(form, "rightMeter")->value())));
        QVERIFY(form.meterOn());
        QTest::mousePress(Find<QProgressBar>(form, "rightMeter"), Qt::LeftButton);
        QCOMPARE(Find<QProgressBar>(form, "leftMeter")->value(), 50);
    }
};

QTEST_MAIN(TestMeterAudio)
#include "tst_meteraudio.moc"
