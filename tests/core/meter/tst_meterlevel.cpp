/*
 * Checks MeasureLevel on interleaved 8-bit stereo buffers, where the byte 128 is silence. Each
 * channel's level is the root mean square of its bytes' distance from 128, so a constant byte
 * gives that distance and silence gives 0.
 */
#include "core/meter/meterlevel.h"

#include <QTest>

namespace {
// A 512-byte buffer of 256 frames: `left` and `right` give each frame's bytes.
QByteArray Frames(const std::function<int(int)>& left, const std::function<int(int)>& right) {
    // Qt::Uninitialized skips filling the buffer, since the loop writes all 512 bytes.
    QByteArray buffer(512, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i) {
        buffer[2 * i] = char(left(i));
        buffer[2 * i + 1] = char(right(i));
    }
    return buffer;
}
} // namespace

class TestMeterLevel : public QObject {
    Q_OBJECT

  private slots:
    void levelIsTheRmsOfEachChannel_data() {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("right");
        // constant(v) makes a frame function that gives byte v to every frame.
        auto constant = [](int value) { return [value](int) { return value; }; };
        QTest::newRow("silence") << Frames(constant(128), constant(128)) << 0.0f << 0.0f;
        QTest::newRow("every byte 0") << Frames(constant(0), constant(0)) << 128.0f << 128.0f;
        // The first byte of a frame is the left channel.
        QTest::newRow("left full, right silent")
            << Frames(constant(0), constant(128)) << 128.0f << 0.0f;
        // 192 lies 64 above silence and 112 lies 16 below it.
        QTest::newRow("channels differ") << Frames(constant(192), constant(112)) << 64.0f << 16.0f;
        // Alternating 0 and 255: (128² + 127²) / 2 under the root.
        QTest::newRow("full-scale square wave")
            << Frames([](int i) { return i % 2 ? 255 : 0; }, [](int i) { return i % 2 ? 0 : 255; })
            << float(std::sqrt((16384.0 + 16129.0) / 2))
            << float(std::sqrt((16384.0 + 16129.0) / 2));
    }

    void levelIsTheRmsOfEachChannel() {
        QFETCH(QByteArray, buffer);
        QFETCH(float, left);
        QFETCH(float, right);
        const MeterLevel level = MeasureLevel(buffer);
        QCOMPARE(level.left, left);
        QCOMPARE(level.right, right);
    }
};

QTEST_GUILESS_MAIN(TestMeterLevel)
#include "tst_meterlevel.moc"
