// 16-bit stereo from the sound server into a recording's format: the mono
// average and 8-bit values at the ends of the scale and at halves, and sound
// handed over in pieces that cut frames or leave holes.
#include "core/recording/downmix.h"
#include "core/recording/downmixstream.h"

#include <QTest>
#include <QtEndian>

#include <cmath>

namespace {

const AudioFormat kMono16{44100, 1, 16};
const AudioFormat kMono8{11025, 1, 8};
const AudioFormat kStereo8{22050, 2, 8};
const AudioFormat kStereo16{44100, 2, 16};

// Frames of interleaved 16-bit little-endian stereo.
QByteArray Stereo(const QList<std::pair<int, int>>& frames) {
    QByteArray bytes(frames.size() * 4, Qt::Uninitialized);
    for (qsizetype i = 0; i < frames.size(); ++i) {
        qToLittleEndian(static_cast<qint16>(frames[i].first), bytes.data() + 4 * i);
        qToLittleEndian(static_cast<qint16>(frames[i].second), bytes.data() + 4 * i + 2);
    }
    return bytes;
}

// `frames` in `format`, with a guard byte behind them that must stay.
QByteArray Converted(const QByteArray& stereo, const AudioFormat& format) {
    const qint64 frames = stereo.size() / 4;
    QByteArray out(frames * format.bytesPerFrame() + 1, '\x5a');
    const qint64 written = Downmix(stereo.constData(), frames, format, out.data());
    if (written != frames * format.bytesPerFrame() || out.back() != '\x5a')
        return "overrun or short";
    out.chop(1);
    return out;
}

QList<int> Samples16(const QByteArray& bytes) {
    QList<int> samples;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        samples << qFromLittleEndian<qint16>(bytes.constData() + i);
    return samples;
}

QList<int> Samples8(const QByteArray& bytes) {
    QList<int> samples;
    for (char byte : bytes)
        samples << int(static_cast<uchar>(byte));
    return samples;
}

// The same arithmetic in floating point: what each format should hold.
int Expected(double value, int bits) {
    const double rounded = std::round(value); // halves away from zero
    return bits == 16 ? int(rounded) : int(std::min(rounded + 128, 255.0));
}

// Hands `stereo` to a stream piece by piece: a positive step is the next
// bytes of it, a negative one a hole where that many bytes were not captured.
QByteArray ThroughStream(DownmixStream& stream, const QByteArray& stereo, const QList<int>& steps) {
    QByteArray out;
    qsizetype at = 0;
    for (int step : steps) {
        if (step < 0) {
            stream.Skip(-step);
            at += -step;
        } else {
            out += stream.Take(stereo.constData() + at, step).toByteArray();
            at += step;
        }
    }
    return out;
}

// The frames of which every byte was handed over, and no byte was a hole.
QByteArray WholeFrames(const QByteArray& stereo, const QList<int>& steps) {
    QList<bool> delivered;
    for (int step : steps) {
        for (int i = 0; i < std::abs(step); ++i)
            delivered << (step > 0);
    }
    QByteArray whole;
    for (qsizetype frame = 0; 4 * frame + 3 < delivered.size(); ++frame) {
        if (delivered.mid(4 * frame, 4) == QList<bool>(4, true))
            whole += stereo.mid(4 * frame, 4);
    }
    return whole;
}

} // namespace

Q_DECLARE_METATYPE(AudioFormat)

class TestDownmix : public QObject {
    Q_OBJECT

  private slots:
    void eachFormatHoldsTheRoundedValue_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("mono16");
        QTest::addColumn<int>("mono8");
        QTest::addColumn<int>("left8");
        QTest::addColumn<int>("right8");
        QTest::newRow("silence") << 0 << 0 << 0 << 128 << 128 << 128;
        QTest::newRow("the lowest value in both") << -32768 << -32768 << -32768 << 0 << 0 << 0;
        // 127.99 steps above silence rounds to one past the top of 8 bits.
        QTest::newRow("the highest value in both") << 32767 << 32767 << 32767 << 255 << 255 << 255;
        QTest::newRow("the lowest and the highest") << -32768 << 32767 << -1 << 128 << 0 << 255;
        QTest::newRow("the lowest in one channel") << -32768 << 0 << -16384 << 64 << 0 << 128;
        QTest::newRow("the highest in one channel") << 0 << 32767 << 16384 << 192 << 128 << 255;
        QTest::newRow("an odd positive sum") << 1 << 2 << 2 << 128 << 128 << 128;
        QTest::newRow("an odd negative sum") << -1 << -2 << -2 << 128 << 128 << 128;
        QTest::newRow("opposite signs that cancel") << 1000 << -1000 << 0 << 128 << 132 << 124;
        QTest::newRow("opposite signs with an odd sum") << 3 << -4 << -1 << 128 << 128 << 128;
        QTest::newRow("half an 8-bit step up") << 128 << 128 << 128 << 129 << 129 << 129;
        QTest::newRow("half an 8-bit step down") << -128 << -128 << -128 << 127 << 127 << 127;
        QTest::newRow("just under half an 8-bit step") << 127 << 128 << 128 << 128 << 128 << 129;
        QTest::newRow("just under half an 8-bit step down")
            << -127 << -128 << -128 << 128 << 128 << 127;
    }

    void eachFormatHoldsTheRoundedValue() {
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, mono16);
        QFETCH(int, mono8);
        QFETCH(int, left8);
        QFETCH(int, right8);
        const QByteArray stereo = Stereo({{left, right}});
        QCOMPARE(Samples16(Converted(stereo, kMono16)), QList<int>({mono16}));
        QCOMPARE(Samples8(Converted(stereo, kMono8)), QList<int>({mono8}));
        QCOMPARE(Samples8(Converted(stereo, kStereo8)), QList<int>({left8, right8}));
        QCOMPARE(Converted(stereo, kStereo16), stereo);
    }

    // Every pair of values from one end of the scale to the other, frame
    // after frame in one piece, against the arithmetic in floating point.
    void aLongPieceMatchesTheRoundedAverage_data() {
        QTest::addColumn<AudioFormat>("format");
        QTest::newRow("16-bit mono") << kMono16;
        QTest::newRow("8-bit mono") << kMono8;
        QTest::newRow("8-bit stereo") << kStereo8;
        QTest::newRow("16-bit stereo") << kStereo16;
    }

    void aLongPieceMatchesTheRoundedAverage() {
        QFETCH(AudioFormat, format);
        QList<int> values;
        for (int value = -32768; value < 32767; value += 97)
            values << value;
        values << 32767;
        QList<std::pair<int, int>> frames;
        QList<int> expected;
        for (int left : values) {
            for (int right : {left, -left - 1, values[(left + 32768) % values.size()]}) {
                frames << std::pair{left, right};
                if (format.channels == 1)
                    expected << Expected((left + right) /
                                             (format.bitsPerSample == 16 ? 2.0 : 512.0),
                                         format.bitsPerSample);
                else if (format.bitsPerSample == 8)
                    expected << Expected(left / 256.0, 8) << Expected(right / 256.0, 8);
                else
                    expected << left << right;
            }
        }
        const QByteArray converted = Converted(Stereo(frames), format);
        QCOMPARE(format.bitsPerSample == 16 ? Samples16(converted) : Samples8(converted), expected);
    }

    // The server's pieces need not end on a frame, and a hole leaves out
    // what it covers: the result holds exactly the frames that came whole.
    void aStreamConvertsTheFramesThatCameWhole_data() {
        QTest::addColumn<QList<int>>("steps");
        QTest::newRow("whole frames in one piece") << QList<int>{48};
        QTest::newRow("a frame cut between two pieces") << QList<int>{6, 42};
        QTest::newRow("pieces of one byte") << QList<int>(48, 1);
        QTest::newRow("pieces of three bytes") << QList<int>(16, 3);
        QTest::newRow("pieces that end no frame") << QList<int>{1, 1, 1, 45};
        QTest::newRow("the sound ends within a frame") << QList<int>{46};
        QTest::newRow("a hole of whole frames") << QList<int>{8, -8, 32};
        QTest::newRow("a hole that begins within a frame") << QList<int>{6, -6, 36};
        QTest::newRow("a hole that ends within a frame") << QList<int>{8, -2, 38};
        QTest::newRow("a hole within one frame") << QList<int>{9, -1, 38};
        QTest::newRow("two holes in a row") << QList<int>{6, -1, -1, 40};
        QTest::newRow("a byte between two holes") << QList<int>{6, -3, 1, -1, 37};
        QTest::newRow("a hole at the start") << QList<int>{-3, 45};
        QTest::newRow("a hole past a cut piece") << QList<int>{3, 4, -5, 3, 33};
    }

    void aStreamConvertsTheFramesThatCameWhole() {
        QFETCH(QList<int>, steps);
        QList<std::pair<int, int>> frames;
        for (int i = 0; i < 12; ++i)
            frames << std::pair{1000 * i + 1, -777 * i};
        const QByteArray stereo = Stereo(frames);
        for (const AudioFormat& format : {kMono16, kMono8, kStereo8}) {
            DownmixStream stream(format);
            QCOMPARE(ThroughStream(stream, stereo, steps),
                     Converted(WholeFrames(stereo, steps), format));
        }
    }

    // A stream after a lost server begins afresh; what was left of a frame
    // from the one before belongs to nothing.
    void aRestartDropsTheFrameLeftUnfinished() {
        const QByteArray first = Stereo({{100, 300}, {5000, 5000}});
        const QByteArray second = Stereo({{-20, -40}, {7, 9}});
        DownmixStream stream(kMono16);
        QByteArray out = ThroughStream(stream, first, {6});
        stream.Restart();
        out += ThroughStream(stream, second, {8});
        QCOMPARE(Samples16(out), QList<int>({200, -30, 8}));
    }
};

QTEST_GUILESS_MAIN(TestDownmix)
#include "tst_downmix.moc"
