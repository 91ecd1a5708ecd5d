// The peaks of sound in each format the program records, as the meters take
// them from the recording's own buffers.
#include "core/meter/peakgauge.h"

#include <QTest>

#include <numeric>

namespace {

// Interleaved samples as the audio server delivers them: 8-bit ones as they
// are, 16-bit ones little-endian.
QByteArray Sound(const AudioFormat& format, const QList<int>& samples) {
    QByteArray bytes;
    for (int sample : samples) {
        if (format.bitsPerSample == 8) {
            bytes.append(char(sample));
        } else {
            bytes.append(char(sample & 0xff));
            bytes.append(char((sample >> 8) & 0xff));
        }
    }
    return bytes;
}

AudioLevels Measure(const AudioFormat& format, const QByteArray& sound) {
    PeakGauge gauge(format);
    gauge.Add(sound.constData(), sound.size());
    return gauge.Take();
}

const AudioFormat kU8Mono{11025, 1, 8};
const AudioFormat kU8Stereo{22050, 2, 8};
const AudioFormat kS16Mono{44100, 1, 16};
const AudioFormat kS16Stereo{44100, 2, 16};

// A stereo S16 sound whose every byte matters: a ramp in the left channel
// and its mirror, with one full-scale sample, in the right.
QByteArray BusyStereo() {
    QList<int> samples;
    for (int i = 0; i < 300; ++i) {
        samples << (i * 97 - 14000);
        samples << (i == 211 ? -32768 : 9000 - i * 31);
    }
    return Sound(kS16Stereo, samples);
}

} // namespace

Q_DECLARE_METATYPE(AudioFormat)

class TestPeakGauge : public QObject {
    Q_OBJECT

  private slots:
    void peaksAreFractionsOfFullScale_data() {
        QTest::addColumn<AudioFormat>("format");
        QTest::addColumn<QList<int>>("samples");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("right");
        QTest::addColumn<bool>("leftClipped");
        QTest::addColumn<bool>("rightClipped");

        QTest::newRow("8-bit silence")
            << kU8Mono << QList<int>{128, 128} << 0.f << 0.f << false << false;
        QTest::newRow("8-bit lowest byte")
            << kU8Mono << QList<int>{128, 0} << 1.f << 0.f << true << false;
        QTest::newRow("8-bit highest byte")
            << kU8Mono << QList<int>{255, 128} << 127.f / 128 << 0.f << true << false;
        QTest::newRow("8-bit half scale, either side")
            << kU8Mono << QList<int>{192, 100, 64} << 0.5f << 0.f << false << false;
        QTest::newRow("8-bit one short of the top")
            << kU8Mono << QList<int>{254, 1} << 127.f / 128 << 0.f << false << false;
        // The first sample of each frame is the left channel.
        QTest::newRow("8-bit left full, right silent")
            << kU8Stereo << QList<int>{0, 128, 128, 128} << 1.f << 0.f << true << false;
        QTest::newRow("8-bit channels differ")
            << kU8Stereo << QList<int>{64, 224, 160, 128} << 0.5f << 0.75f << false << false;
        QTest::newRow("16-bit silence")
            << kS16Mono << QList<int>{0, 0, 0} << 0.f << 0.f << false << false;
        QTest::newRow("16-bit lowest value")
            << kS16Mono << QList<int>{-32768, 0} << 1.f << 0.f << true << false;
        QTest::newRow("16-bit highest value")
            << kS16Mono << QList<int>{0, 32767} << 32767.f / 32768 << 0.f << true << false;
        QTest::newRow("16-bit one short of either end")
            << kS16Mono << QList<int>{32766, -32767} << 32767.f / 32768 << 0.f << false << false;
        QTest::newRow("16-bit loudest of several, negative")
            << kS16Mono << QList<int>{100, -2000, 1500} << 2000.f / 32768 << 0.f << false << false;
        // Both bytes count: a value whose low byte is large and high byte small.
        QTest::newRow("16-bit low byte and high byte")
            << kS16Mono << QList<int>{0x01ff, 0x0100} << 511.f / 32768 << 0.f << false << false;
        QTest::newRow("16-bit right channel clipped")
            << kS16Stereo << QList<int>{16384, 0, -8192, -32768} << 0.5f << 1.f << false << true;
    }

    void peaksAreFractionsOfFullScale() {
        QFETCH(AudioFormat, format);
        QFETCH(QList<int>, samples);
        QFETCH(float, left);
        QFETCH(float, right);
        QFETCH(bool, leftClipped);
        QFETCH(bool, rightClipped);
        const AudioLevels levels = Measure(format, Sound(format, samples));
        QCOMPARE(levels.channels, format.channels);
        QCOMPARE(levels.peaks[0], left);
        QCOMPARE(levels.clipped[0], leftClipped);
        QCOMPARE(levels.peaks[1], right);
        QCOMPARE(levels.clipped[1], rightClipped);
    }

    // The server hands sound over in pieces that need not end on a frame.
    void aStreamCutAnywhereMeasuresAlike_data() {
        QTest::addColumn<int>("pieceBytes");
        for (int bytes : {1, 2, 3, 5, 7, 1024})
            QTest::addRow("pieces of %d bytes", bytes) << bytes;
    }

    void aStreamCutAnywhereMeasuresAlike() {
        QFETCH(int, pieceBytes);
        const QByteArray sound = BusyStereo();
        const AudioLevels whole = Measure(kS16Stereo, sound);
        QCOMPARE(whole.peaks[0], float(299 * 97 - 14000) / 32768);
        QVERIFY(whole.clipped[1]);

        PeakGauge gauge(kS16Stereo);
        for (qsizetype at = 0; at < sound.size(); at += pieceBytes)
            gauge.Add(sound.constData() + at, std::min<qsizetype>(pieceBytes, sound.size() - at));
        const AudioLevels pieces = gauge.Take();
        QCOMPARE(pieces.peaks, whole.peaks);
        QCOMPARE(pieces.clipped, whole.clipped);
        QCOMPARE(gauge.ms(), 0);
    }

    // Each Take starts afresh; the lengths it hands out add up to the sound
    // measured, though no piece lasts a whole number of milliseconds.
    void lengthsAddUpToTheSoundMeasured_data() {
        QTest::addColumn<AudioFormat>("format");
        QTest::addColumn<int>("framesPerTake");
        QTest::newRow("11025 Hz in 100-frame pieces") << kU8Mono << 100;
        QTest::newRow("22050 Hz in 441-frame pieces") << kU8Stereo << 441;
        QTest::newRow("44100 Hz in 1000-frame pieces") << kS16Stereo << 1000;
    }

    void lengthsAddUpToTheSoundMeasured() {
        QFETCH(AudioFormat, format);
        QFETCH(int, framesPerTake);
        PeakGauge gauge(format);
        // Every byte 0x80: -32640 in 16-bit, silence in 8-bit; every byte 0 the other way round.
        const QByteArray loud(framesPerTake * format.bytesPerFrame(),
                              format.bitsPerSample == 8 ? char(0) : char(0x80));
        const QByteArray quiet(framesPerTake * format.bytesPerFrame(),
                               format.bitsPerSample == 8 ? char(128) : char(0));
        QList<qint64> lengths;
        for (int i = 0; i * framesPerTake < 3 * format.samplesPerSecond; ++i) {
            gauge.Add((i == 0 ? loud : quiet).constData(), loud.size());
            QCOMPARE(gauge.ms(), qint64(framesPerTake) * 1000 / format.samplesPerSecond);
            const AudioLevels levels = gauge.Take();
            QCOMPARE(levels.peaks[0] > 0, i == 0); // nothing carried over
            lengths << levels.ms;
        }
        const qint64 frames = qint64(lengths.size()) * framesPerTake;
        QCOMPARE(std::accumulate(lengths.begin(), lengths.end(), qint64(0)),
                 frames * 1000 / format.samplesPerSecond);
    }

    // What the window receives late, in one, equals what it would have had
    // stretch by stretch.
    void mergedStretchesMatchOneMeasurement_data() {
        QTest::addColumn<int>("splitFrame");
        for (int frame : {0, 1, 150, 211, 212, 299, 300})
            QTest::addRow("split at frame %d", frame) << frame;
    }

    void mergedStretchesMatchOneMeasurement() {
        QFETCH(int, splitFrame);
        const QByteArray sound = BusyStereo();
        const qsizetype split = qsizetype(splitFrame) * kS16Stereo.bytesPerFrame();
        AudioLevels merged = Measure(kS16Stereo, sound.left(split));
        merged.Merge(Measure(kS16Stereo, sound.mid(split)));
        const AudioLevels whole = Measure(kS16Stereo, sound);
        QCOMPARE(merged.channels, 2);
        QCOMPARE(merged.peaks, whole.peaks);
        QCOMPARE(merged.clipped, whole.clipped);
    }
};

QTEST_GUILESS_MAIN(TestPeakGauge)
#include "tst_peakgauge.moc"
