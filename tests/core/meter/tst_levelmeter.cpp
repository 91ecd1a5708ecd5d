// One channel of the level meters: where a peak sits on the bar, how the bar
// falls, how long the hold mark holds, and the clip latch.
#include "core/meter/levelmeter.h"

#include <QTest>

namespace {

// One thing that happens to a meter.
struct Step {
    // Kind picks which meter call a step makes; peak, clipped and ms are read only for Peak.
    enum class Kind { Peak, Clear, ResetClip };
    Kind kind = Kind::Peak;
    double peak = 0;
    bool clipped = false;
    // Time of the step in milliseconds as passed to Show; each case starts its clock at 0.
    qint64 ms = 0;
};

// Fills the aggregate in field order: kind, peak, clipped, ms.
Step Peak(double peak, qint64 ms, bool clipped = false) {
    return {Step::Kind::Peak, peak, clipped, ms};
}
const Step kClear{Step::Kind::Clear};
const Step kResetClip{Step::Kind::ResetClip};

// Exact in dB: 10^(-dB/20).
double Below(double decibels) {
    // Below(20) is 0.1 and Below(40) 0.01, so the expected levels come out as whole decibels.
    return std::pow(10.0, -decibels / 20);
}

} // namespace

// Lets QList<Step> be a test column.
Q_DECLARE_METATYPE(Step)

class TestLevelMeter : public QObject {
    Q_OBJECT

  private slots:
    // Decibels is 20·log10(peak) held at the -60 dB floor. For example, 0.5 gives -6.0206, while
    // 0.0001 would give -80 and silence minus infinity; both read -60.
    void decibelsOfAPeak_data() {
        QTest::addColumn<double>("peak");
        QTest::addColumn<double>("decibels");
        QTest::newRow("full scale") << 1.0 << 0.0;
        QTest::newRow("16-bit highest value") << 32767.0 / 32768 << -0.000265;
        QTest::newRow("half scale") << 0.5 << -6.0206;
        QTest::newRow("a tenth") << 0.1 << -20.0;
        QTest::newRow("the floor") << 0.001 << -60.0;
        QTest::newRow("below the floor") << 0.0001 << -60.0;
        QTest::newRow("silence") << 0.0 << -60.0;
    }

    void decibelsOfAPeak() {
        QFETCH(double, peak);
        QFETCH(double, decibels);
        QVERIFY2(std::abs(LevelMeter::Decibels(peak) - decibels) < 1e-4,
                 qPrintable(QString::number(LevelMeter::Decibels(peak))));
    }

    // Between rows the bar moves 0.01 per dB up to -40 dB, 0.0125 up to -20, 0.02 up to -10 and
    // 0.035 from there to full scale, so the loud end takes the most room.
    void positionAlongTheBar_data() {
        QTest::addColumn<double>("decibels");
        QTest::addColumn<double>("position");
        QTest::newRow("below the floor") << -90.0 << 0.0;
        QTest::newRow("-60 dB: empty") << -60.0 << 0.0;
        QTest::newRow("-50 dB") << -50.0 << 0.10;
        QTest::newRow("-40 dB") << -40.0 << 0.20;
        QTest::newRow("-30 dB") << -30.0 << 0.325;
        QTest::newRow("-20 dB") << -20.0 << 0.45;
        QTest::newRow("-10 dB") << -10.0 << 0.65;
        QTest::newRow("-6 dB") << -6.0 << 0.79;
        QTest::newRow("-3 dB") << -3.0 << 0.895;
        QTest::newRow("0 dB: full") << 0.0 << 1.0;
    }

    void positionAlongTheBar() {
        QFETCH(double, decibels);
        QFETCH(double, position);
        QVERIFY2(std::abs(LevelMeter::Position(decibels) - position) < 1e-9,
                 qPrintable(QString::number(LevelMeter::Position(decibels))));
    }

    // A louder sound always shows further along, so no two levels between
    // the floor and full scale look the same.
    void theBarGrowsWithEveryTenthOfADecibel() {
        // Starts from the floor and steps by 0.1 dB from -59.9 to 0, each position strictly above
        // the last.
        double before = LevelMeter::Position(LevelMeter::kFloorDecibels);
        for (int tenths = -599; tenths <= 0; ++tenths) {
            const double position = LevelMeter::Position(tenths / 10.0);
            QVERIFY2(position > before, qPrintable(QString::number(tenths / 10.0)));
            before = position;
        }
    }

    // Each row replays its steps on a fresh meter, then compares the bar, the hold mark and the
    // latch.
    void barHoldAndClipFollowTheSound_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<double>("decibels");
        QTest::addColumn<double>("holdDecibels");
        QTest::addColumn<bool>("clipped");

        QTest::newRow("nothing shown yet") << QList<Step>{} << -60.0 << -60.0 << false;
        QTest::newRow("the bar rises at once")
            << QList<Step>{Peak(Below(40), 0), Peak(Below(6), 50)} << -6.0 << -6.0 << false;
        // 500 ms at 20 dB a second is a 10 dB fall from 0, while the mark still holds 0.
        QTest::newRow("the bar falls 20 dB a second")
            << QList<Step>{Peak(1, 0), Peak(0, 500)} << -10.0 << 0.0 << false;
        QTest::newRow("the bar falls no lower than the sound")
            << QList<Step>{Peak(1, 0), Peak(Below(6), 500)} << -6.0 << 0.0 << false;
        // At 3000 ms the bar has fallen the full 60 dB, and the mark, released after 1.5 s, came
        // down with it.
        QTest::newRow("the bar empties in three seconds of silence")
            << QList<Step>{Peak(1, 0), Peak(0, 1000), Peak(0, 2000), Peak(0, 3000), Peak(0, 3500)}
            << -60.0 << -60.0 << false;
        // After 1499 ms the bar has fallen 29.98 dB, still above the -40 dB sound.
        QTest::newRow("the mark holds for just under 1.5 s")
            << QList<Step>{Peak(1, 0), Peak(Below(40), 1499)} << -29.98 << 0.0 << false;
        QTest::newRow("after 1.5 s the mark comes down to the bar")
            << QList<Step>{Peak(1, 0), Peak(Below(40), 1500)} << -30.0 << -30.0 << false;
        // At 2999 ms the fall would reach -59.98 dB, but the sound holds the bar at -40. The mark,
        // set to -30 at 1500 ms, has held only 1499 ms.
        QTest::newRow("and holds there afresh")
            << QList<Step>{Peak(1, 0), Peak(Below(40), 1500), Peak(Below(40), 2999)} << -40.0
            << -30.0 << false;
        // The full-scale peak at 1000 ms sets the mark to 0. By 2000 ms the mark has held only
        // 1000 ms, and the bar has fallen 20 dB to -20.
        QTest::newRow("a louder peak moves the mark and restarts its time")
            << QList<Step>{Peak(Below(20), 0), Peak(1, 1000), Peak(Below(40), 2000)} << -20.0 << 0.0
            << false;
        // 100 ms takes the bar 2 dB down from -3 to -5, still above the -10 dB sound.
        QTest::newRow("a quieter peak leaves the mark")
            << QList<Step>{Peak(Below(3), 0), Peak(Below(10), 100)} << -5.0 << -3.0 << false;
        // Ten seconds on, the bar and mark are at the floor, yet the latch is still set.
        QTest::newRow("a clip stays latched")
            << QList<Step>{Peak(1, 0, true), Peak(Below(20), 100), Peak(0, 10000)} << -60.0 << -60.0
            << true;
        QTest::newRow("clearing empties the bar and the mark, not the latch")
            << QList<Step>{Peak(1, 0, true), kClear} << -60.0 << -60.0 << true;
        // Without Clear, the bar would only have fallen 2 dB from 0 by 100 ms.
        QTest::newRow("after clearing the bar starts from the sound, not from before")
            << QList<Step>{Peak(1, 0), kClear, Peak(Below(20), 100)} << -20.0 << -20.0 << false;
        QTest::newRow("a reset puts the latch out, the bar stays")
            << QList<Step>{Peak(1, 0, true), kResetClip} << 0.0 << 0.0 << false;
        // The second clip latches again. 50 ms later the bar is 1 dB below full scale, and the
        // half-scale sound does not pull it lower.
        QTest::newRow("a clip after a reset latches again")
            << QList<Step>{Peak(1, 0, true), kResetClip, Peak(1, 50, true), Peak(0.5, 100)} << -1.0
            << 0.0 << true;
    }

    void barHoldAndClipFollowTheSound() {
        QFETCH(QList<Step>, steps);
        QFETCH(double, decibels);
        QFETCH(double, holdDecibels);
        QFETCH(bool, clipped);
        LevelMeter meter;
        for (const Step& step : steps) {
            switch (step.kind) {
            case Step::Kind::Peak:
                meter.Show(step.peak, step.clipped, step.ms);
                break;
            case Step::Kind::Clear:
                meter.Clear();
                break;
            case Step::Kind::ResetClip:
                meter.ResetClip();
                break;
            }
        }
        QVERIFY2(std::abs(meter.decibels() - decibels) < 1e-6,
                 qPrintable(QString::number(meter.decibels())));
        QVERIFY2(std::abs(meter.holdDecibels() - holdDecibels) < 1e-6,
                 qPrintable(QString::number(meter.holdDecibels())));
        QCOMPARE(meter.clipped(), clipped);
    }
};

QTEST_GUILESS_MAIN(TestLevelMeter)
#include "tst_levelmeter.moc"
