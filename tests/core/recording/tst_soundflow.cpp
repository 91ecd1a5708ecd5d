// Which captured frames go into which file: waiting for sound, the sound kept
// from before it, stopping on silence and the three ways to split, on peaks
// made up frame by frame.
#include "core/recording/soundflow.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

namespace {

using Kind = SoundFlow::Step::Kind;

// Frames a second: small, so that a second is a hundred peaks and two
// seconds of sound before the threshold are 200 frames.
constexpr int kRate = 100;
// About -6 dBFS, above both thresholds the rows use (-40 and -20), so it always counts as sound.
constexpr float kLoud = 0.5f;
constexpr float kQuiet = 0.001f; // -60 dBFS
constexpr float kMid = 0.05f;    // -26 dBFS: sound at -40 dBFS, silence at -20 dBFS

// The nearest float below peak. The rows pair it with peak itself to show that a frame exactly at
// the threshold's amplitude counts as sound and one step less is silence.
float JustBelow(float peak) {
    return std::nextafter(peak, 0.f);
}

// A stretch of `frames` frames that all have the same peak.
struct Run {
    qint64 frames;
    float peak;
};

// Joins the runs in order, e.g. {{50, kQuiet}, {50, kLoud}} gives 100 peaks with the quiet ones
// first.
QList<float> Sound(std::initializer_list<Run> runs) {
    QList<float> peaks;
    for (const Run& run : runs)
        peaks.insert(peaks.size(), run.frames, run.peak);
    return peaks;
}

// One row's settings for building a SoundFlow. With no activation, frames are written from the
// first one, and a default SplitRule leaves the recording in one part.
struct Rules {
    std::optional<SoundActivation> activation;
    SplitRule split;
    // When nonzero, a part's size is worked out from its frames and the header, and the file sizes
    // passed to Feed are ignored. With 4 and 44, 1000 bytes hold 239 frames even when Feed is told
    // the file has a million bytes.
    int fileBytesPerFrame = 0;
    qint64 headerBytes = 0;
};

// stopAfter is the seconds of silence that end a part. With waitAgain the flow goes back to
// waiting for sound after that silence instead of ending the recording.
SoundActivation Activation(double thresholdDb, std::optional<double> stopAfter = {},
                           bool waitAgain = false) {
    return {thresholdDb, stopAfter, waitAgain};
}

// The unit of amount depends on kind: minutes of recording, megabytes of file, or seconds of
// silence.
SplitRule Split(SplitRule::Kind kind, double amount) {
    return {kind, amount};
}

// The steps of a whole recording as one line, the frames of neighbouring
// skips and writes added up across blocks: "skip 20, start 20, write 40, end".
class Timeline {
  public:
    // Adjacent skips, or adjacent writes, are summed, so 100 frames fed one at a time read "write
    // 100" just as one block of 100 does. The comparisons between ways of cutting the sound rest
    // on this.
    void Add(const QList<SoundFlow::Step>& steps) {
        for (const SoundFlow::Step& step : steps) {
            // Only skips and writes are merged. Two StartPart or EndPart steps in a row stay
            // separate, because each one marks a part.
            const bool run = step.kind == Kind::Skip || step.kind == Kind::Write;
            if (run && !steps_.isEmpty() && steps_.last().kind == step.kind)
                steps_.last().frames += step.frames;
            else
                steps_.append(step);
        }
    }

    QString text() const {
        QStringList words;
        for (const SoundFlow::Step& step : steps_) {
            switch (step.kind) {
            case Kind::Skip:
                words << QStringLiteral("skip %1").arg(step.frames);
                break;
            case Kind::Write:
                words << QStringLiteral("write %1").arg(step.frames);
                break;
            // The number is how many frames from before the part's first written frame go at its
            // head, e.g. 200 when two seconds of earlier sound are kept at kRate.
            case Kind::StartPart:
                words << QStringLiteral("start %1").arg(step.frames);
                break;
            case Kind::EndPart:
                words << QStringLiteral("end");
                break;
            case Kind::EndRecording:
                words << QStringLiteral("stop");
                break;
            }
        }
        return words.join(QStringLiteral(", "));
    }

    // The number of StartPart steps, which is the number of parts the recording was split into.
    qsizetype parts() const {
        return std::count_if(steps_.begin(), steps_.end(),
                             [](const SoundFlow::Step& s) { return s.kind == Kind::StartPart; });
    }

  private:
    QList<SoundFlow::Step> steps_;
};

// The outcome of feeding one recording. An empty fault means every block was fully accounted for.
struct Played {
    Timeline timeline;
    // A block whose skips and writes do not add up to its frames, though the
    // recording went on.
    QString fault;
};

// Feeds a sound in blocks of the given sizes, each with the file size given
// for it (none: an empty file).
Played Play(const Rules& rules, const QList<float>& sound, const QList<qint64>& blocks,
            const QList<qint64>& fileBytes = {}) {
    SoundFlow flow(kRate, rules.fileBytesPerFrame, rules.headerBytes, rules.activation,
                   rules.split);
    Played played;
    // Where the next block begins in sound. The blocks must add up to no more than sound.size().
    qint64 at = 0;
    // Stays true once any block has returned EndRecording.
    bool ended = false;
    for (qsizetype b = 0; b < blocks.size(); ++b) {
        const QList<SoundFlow::Step> steps =
            flow.Feed(sound.constData() + at, blocks[b], fileBytes.value(b));
        qint64 covered = 0;
        for (const SoundFlow::Step& step : steps) {
            if (step.kind == Kind::Skip || step.kind == Kind::Write)
                covered += step.frames;
            ended = ended || step.kind == Kind::EndRecording;
        }
        // Before the end, a block's skips and writes must add up to exactly its frames. At or
        // after the end they may fall short but never go over. For example, one block of 135
        // frames that stops after 130 is accepted. A later faulty block replaces the text of an
        // earlier one.
        if (ended ? covered > blocks[b] : covered != blocks[b])
            played.fault = QStringLiteral("block %1 of %2 frames: %3 covered")
                               .arg(b)
                               .arg(blocks[b])
                               .arg(covered);
        played.timeline.Add(steps);
        at += blocks[b];
    }
    return played;
}

// Block sizes from 0 to 37 frames that add up to `frames`.
QList<qint64> RandomBlocks(qint64 frames, quint32 seed) {
    // A fixed seed makes the same cuts on every run.
    QRandomGenerator random(seed);
    QList<qint64> blocks;
    for (qint64 left = frames; left > 0;) {
        // bounded(38) gives 0 to 37, so empty blocks are fed too. The min trims the last block so
        // the sizes add up to exactly `frames`.
        blocks << std::min<qint64>(left, random.bounded(38));
        left -= blocks.last();
    }
    return blocks;
}

// Sound and silence in turns of 1 to 400 frames, with peaks on either side
// of -40 dBFS and of -20 dBFS.
QList<float> RandomSound(qint64 frames, quint32 seed) {
    // Starts with silence. Sound peaks lie in [0.01, 1) and silence peaks below 0.0099, so sound
    // straddles 0.1 and counts partly as silence under a -20 dBFS threshold.
    QRandomGenerator random(seed);
    QList<float> peaks;
    bool sound = false;
    while (peaks.size() < frames) {
        const int length = 1 + random.bounded(400);
        for (int i = 0; i < length; ++i)
            peaks << (sound ? float(0.01 + random.bounded(0.99)) : float(random.bounded(0.0099)));
        sound = !sound;
    }
    // The last turn can run past `frames`, and this cuts it off.
    peaks.resize(frames);
    return peaks;
}

} // namespace

// Lets Rules be used as a QTest column type.
Q_DECLARE_METATYPE(Rules)

class TestSoundFlow : public QObject {
    Q_OBJECT

  private slots:
    void stepsFollowTheSound_data() {
        using enum SplitRule::Kind;
        QTest::addColumn<Rules>("rules");
        QTest::addColumn<QList<float>>("sound");
        QTest::addColumn<QString>("timeline");

        QTest::newRow("without activation every frame is written from the first")
            << Rules{} << Sound({{50, kQuiet}, {50, kLoud}}) << "start 0, write 100";
        // The 250 kMid frames are below -20 dBFS and are skipped. The 0.1 frame starts a part,
        // which takes the last 200 skipped frames (two seconds) before it, then writes 1 + 10
        // frames.
        QTest::newRow("recording starts at the first frame at the threshold, after two seconds")
            << Rules{Activation(-20)} << Sound({{250, kMid}, {1, 0.1f}, {10, kQuiet}})
            << "skip 250, start 200, write 11";
        QTest::newRow("a frame just below the threshold is silence")
            << Rules{Activation(-20)} << Sound({{30, JustBelow(0.1f)}, {1, 0.1f}})
            << "skip 30, start 30, write 1";
        QTest::newRow("sound in the first frame has nothing before it")
            << Rules{Activation(-40)} << Sound({{5, kLoud}}) << "start 0, write 5";

        // One second of silence is 100 frames: 20 loud + 100 quiet are written, the part ends on
        // the 100th quiet frame, and the last 5 loud frames are never covered.
        QTest::newRow("the recording ends after exactly the silence it waits for")
            << Rules{Activation(-40, 1)}
            << Sound({{10, kQuiet}, {20, kLoud}, {100, kQuiet}, {5, kLoud}})
            << "skip 10, start 10, write 120, end, stop";
        // The 99 quiet frames fall one short of 100, so the single loud frame resets the count and
        // the trailing 50 are not enough either.
        QTest::newRow("a silence one frame short goes on")
            << Rules{Activation(-40, 1)}
            << Sound({{20, kLoud}, {99, kQuiet}, {1, kLoud}, {50, kQuiet}}) << "start 0, write 170";
        // 60 quiet frames, then one loud frame that resets the count, then 100 of the 120 quiet
        // frames: 10 + 60 + 1 + 100 = 171 written.
        QTest::newRow("one frame of sound starts the silence again")
            << Rules{Activation(-40, 1)}
            << Sound({{10, kLoud}, {60, kQuiet}, {1, kLoud}, {120, kQuiet}})
            << "start 0, write 171, end, stop";
        // 0.125 s at 100 frames a second is 12.5 frames, which becomes 13, so 1 loud + 13 quiet =
        // 14 frames are written.
        QTest::newRow("the silence is rounded to whole frames")
            << Rules{Activation(-40, 0.125)} << Sound({{1, kLoud}, {20, kQuiet}})
            << "start 0, write 14, end, stop";
        // After the first end, only the 50 quiet frames since that end can go before the next
        // part. That gives start 50, not 200. The next 250 quiet frames allow the full 200 again.
        QTest::newRow("waiting again, each sound makes a part with the silence before it since")
            << Rules{Activation(-40, 1, true)}
            << Sound({{300, kQuiet},
                      {10, kLoud},
                      {150, kQuiet},
                      {10, kLoud},
                      {350, kQuiet},
                      {1, kLoud}})
            << "skip 300, start 200, write 110, end, skip 50, start 50, write 110, end, "
               "skip 250, start 200, write 1";

        // 0.01 minutes are 60 frames.
        QTest::newRow("minutes give every part the same length")
            << Rules{{}, Split(Minutes, 0.01)} << Sound({{150, kLoud}})
            << "start 0, write 60, end, start 0, write 60, end, start 0, write 30";
        // 120 frames fill exactly two 60-frame parts, and no third StartPart follows.
        QTest::newRow("minutes leave no empty part after the last whole one")
            << Rules{{}, Split(Minutes, 0.01)} << Sound({{120, kQuiet}})
            << "start 0, write 60, end, start 0, write 60";
        // The 20 frames taken from before the sound fill part of the first 60, so it writes only
        // 40.
        QTest::newRow("the sound before the threshold counts in the first part's minutes")
            << Rules{Activation(-40), Split(Minutes, 0.01)} << Sound({{20, kQuiet}, {70, kLoud}})
            << "skip 20, start 20, write 40, end, start 0, write 30";
        // The frames kept from before the sound are cut from 200 to 59, so that the 60-frame part
        // still holds the first sound frame.
        QTest::newRow("the sound before the threshold leaves room for the sound in a short part")
            << Rules{Activation(-40), Split(Minutes, 0.01)} << Sound({{300, kQuiet}, {5, kLoud}})
            << "skip 300, start 59, write 1, end, start 0, write 4";
        // The 100 quiet frames span three parts (20 + 60 + 20), and the count of silence carries
        // across each split until it reaches one second.
        QTest::newRow("the silence that ends a recording runs on across a split")
            << Rules{Activation(-40, 1), Split(Minutes, 0.01)}
            << Sound({{40, kLoud}, {100, kQuiet}})
            << "start 0, write 60, end, start 0, write 60, end, start 0, write 20, end, stop";

        // 0.001 megabytes are 1000 bytes: a 44-byte header and 239 frames of
        // 4 bytes, or 159 frames of 6.
        QTest::newRow("a part of a growing file fills its size exactly")
            << Rules{{}, Split(Megabytes, 0.001), 4, 44} << Sound({{500, kLoud}})
            << "start 0, write 239, end, start 0, write 239, end, start 0, write 22";
        // (1000 - 44) / 6 is 159.33, so 159 frames fit and the 160th would overflow.
        QTest::newRow("a part of a growing file leaves out a frame that would not fit")
            << Rules{{}, Split(Megabytes, 0.001), 6, 44} << Sound({{200, kLoud}})
            << "start 0, write 159, end, start 0, write 41";
        // 0.00001 MB is 10 bytes, less than the 44-byte header, yet each part still takes one
        // frame.
        QTest::newRow("a part holds a frame even when its header is over the size")
            << Rules{{}, Split(Megabytes, 0.00001), 4, 44} << Sound({{3, kLoud}})
            << "start 0, write 1, end, start 0, write 1, end, start 0, write 1";
        // The 200 frames kept from before the sound plus 39 written make the 239 that fit in 1000
        // bytes.
        QTest::newRow("the sound before the threshold counts in the first part's size")
            << Rules{Activation(-40), Split(Megabytes, 0.001), 4, 44}
            << Sound({{300, kQuiet}, {300, kLoud}})
            << "skip 300, start 200, write 39, end, start 0, write 239, end, start 0, write 22";

        // 0.5 seconds of silence are 50 frames.
        QTest::newRow("a silence splits right before the sound after it")
            << Rules{{}, Split(Silence, 0.5)} << Sound({{10, kLoud}, {50, kQuiet}, {5, kLoud}})
            << "start 0, write 60, end, start 0, write 5";
        // 49 quiet frames are one short of 50.
        QTest::newRow("a silence one frame short does not split")
            << Rules{{}, Split(Silence, 0.5)} << Sound({{10, kLoud}, {49, kQuiet}, {5, kLoud}})
            << "start 0, write 64";
        // The 80 quiet frames come before the part's first sound and do not split. The 20 after
        // the sound are too few.
        QTest::newRow("silence before a part's first sound does not split")
            << Rules{{}, Split(Silence, 0.5)}
            << Sound({{80, kQuiet}, {10, kLoud}, {20, kQuiet}, {1, kLoud}}) << "start 0, write 111";
        QTest::newRow("a silence at the end leaves no empty part")
            << Rules{{}, Split(Silence, 0.5)} << Sound({{10, kLoud}, {200, kQuiet}})
            << "start 0, write 210";
        // A JustBelow(0.01f) frame is silence and 0.01f itself is sound, so the split falls before
        // it. kMid (-26 dBFS) is sound here, so 1 + 50 + 1 = 52 frames stay together.
        QTest::newRow("without activation a silence is below -40 dBFS")
            << Rules{{}, Split(Silence, 0.5)}
            << Sound({{10, kLoud}, {50, JustBelow(0.01f)}, {1, 0.01f}, {50, kMid}, {1, kLoud}})
            << "start 0, write 60, end, start 0, write 52";
        // Under a -20 dBFS threshold, kMid frames are silence, so 50 of them split the recording.
        QTest::newRow("with activation a silence is below the activation's threshold")
            << Rules{Activation(-20), Split(Silence, 0.5)}
            << Sound({{10, kLoud}, {50, kMid}, {1, kLoud}})
            << "start 0, write 60, end, start 0, write 1";
    }

    void stepsFollowTheSound() {
        QFETCH(Rules, rules);
        QFETCH(QList<float>, sound);
        QFETCH(QString, timeline);

        // The whole sound is fed as one block.
        const Played played = Play(rules, sound, {sound.size()});
        QVERIFY2(played.fault.isEmpty(), qPrintable(played.fault));
        QCOMPARE(played.timeline.text(), timeline);
    }

    // Once EndRecording has been returned, further Feed calls give no steps, and the flow neither
    // waits nor holds frames.
    void nothingIsRecordedAfterTheRecordingEnds() {
        SoundFlow flow(kRate, 4, 44, Activation(-40, 1), {});
        const QList<float> sound = Sound({{5, kLoud}, {100, kQuiet}, {5, kLoud}});
        // The stop falls on the 100th quiet frame, so the trailing 5 loud frames are not recorded.
        const QList<SoundFlow::Step> steps = flow.Feed(sound.constData(), sound.size(), 0);
        QVERIFY(!steps.isEmpty());
        QCOMPARE(steps.last().kind, Kind::EndRecording);
        const QList<float> more = Sound({{10, kLoud}});
        // An empty list means nothing is skipped, written or started for sound after the end.
        QCOMPARE(flow.Feed(more.constData(), more.size(), 0), QList<SoundFlow::Step>{});
        QVERIFY(!flow.waiting());
        QCOMPARE(flow.partFrames(), 0);
    }

    void stateFollowsTheSound_data() {
        QTest::addColumn<Rules>("rules");
        QTest::addColumn<QList<float>>("sound");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<qint64>("partFrames");

        QTest::newRow("activation waits for sound")
            << Rules{Activation(-40)} << Sound({{10, kQuiet}}) << true << qint64(0);
        // partFrames counts the 200 frames from before the threshold plus the 5 loud ones.
        QTest::newRow("a part holds the sound from before the threshold")
            << Rules{Activation(-40)} << Sound({{300, kQuiet}, {5, kLoud}}) << false << qint64(205);
        QTest::newRow("without activation silence is recorded")
            << Rules{} << Sound({{10, kQuiet}}) << false << qint64(10);
        // 70 frames with 60-frame parts leave 10 in the second part.
        QTest::newRow("a split counts its part from the start")
            << Rules{{}, Split(SplitRule::Kind::Minutes, 0.01)} << Sound({{70, kLoud}}) << false
            << qint64(10);
        QTest::newRow("after a silence the flow waits again")
            << Rules{Activation(-40, 1, true)} << Sound({{5, kLoud}, {100, kQuiet}}) << true
            << qint64(0);
    }

    void stateFollowsTheSound() {
        QFETCH(Rules, rules);
        QFETCH(QList<float>, sound);
        QFETCH(bool, waiting);
        QFETCH(qint64, partFrames);

        // Zero bytes per frame and no header. Only the waiting state and the frame count are
        // checked here.
        SoundFlow flow(kRate, 0, 0, rules.activation, rules.split);
        flow.Feed(sound.constData(), sound.size(), 0);
        QCOMPARE(flow.waiting(), waiting);
        QCOMPARE(flow.partFrames(), partFrames);
    }

    // A compressed file's size is known only between blocks, so the size
    // rule ends its parts at block starts.
    void compressedPartsEndAtTheBlockWhereTheFileIsFull_data() {
        QTest::addColumn<Rules>("rules");
        QTest::addColumn<QList<float>>("sound");
        QTest::addColumn<QList<qint64>>("blocks");
        QTest::addColumn<QList<qint64>>("fileBytes");
        QTest::addColumn<QString>("timeline");

        const SplitRule thousandBytes = Split(SplitRule::Kind::Megabytes, 0.001);
        // The size passed with each block is the file's size before that block. It reaches 1000
        // with block 2, so blocks 0 and 1 make the first part. The next file reaches 1200 with
        // block 5, after blocks 2 to 4 (30 frames).
        QTest::newRow("a part ends before the first block after its file reaches the size")
            << Rules{{}, thousandBytes} << Sound({{60, kLoud}})
            << QList<qint64>{10, 10, 10, 10, 10, 10} << QList<qint64>{0, 600, 1000, 300, 999, 1200}
            << "start 0, write 20, end, start 0, write 30, end, start 0, write 10";
        // Block 0 has no frames, and block 1 still finds the part empty, so the 5000 bytes end
        // nothing until block 2.
        QTest::newRow("a part without frames goes on whatever its file's size")
            << Rules{{}, thousandBytes} << Sound({{20, kLoud}}) << QList<qint64>{0, 10, 10}
            << QList<qint64>{5000, 5000, 5000} << "start 0, write 10, end, start 0, write 10";
        // Block 0 is skipped while waiting and comes back as the 10 frames at the start of the
        // part. Block 2 then finds the file full.
        QTest::newRow("while waiting for sound the size ends nothing")
            << Rules{Activation(-40), thousandBytes} << Sound({{10, kQuiet}, {20, kLoud}})
            << QList<qint64>{10, 10, 10} << QList<qint64>{5000, 5000, 5000}
            << "skip 10, start 10, write 10, end, start 0, write 10";
        // With 4 bytes a frame and a 44-byte header, the million bytes reported are ignored and
        // the part ends at 239 frames.
        QTest::newRow("a file that grows with every frame is measured by its frames")
            << Rules{{}, thousandBytes, 4, 44} << Sound({{300, kLoud}})
            << QList<qint64>{100, 100, 100} << QList<qint64>{0, 1000000, 1000000}
            << "start 0, write 239, end, start 0, write 61";
    }

    void compressedPartsEndAtTheBlockWhereTheFileIsFull() {
        QFETCH(Rules, rules);
        QFETCH(QList<float>, sound);
        QFETCH(QList<qint64>, blocks);
        QFETCH(QList<qint64>, fileBytes);
        QFETCH(QString, timeline);

        const Played played = Play(rules, sound, blocks, fileBytes);
        QVERIFY2(played.fault.isEmpty(), qPrintable(played.fault));
        QCOMPARE(played.timeline.text(), timeline);
    }

    void decisionsDoNotDependOnHowTheSoundIsCut_data() {
        using enum SplitRule::Kind;
        QTest::addColumn<Rules>("rules");
        QTest::addColumn<int>("leastParts");

        QTest::newRow("activation") << Rules{Activation(-40)} << 1;
        QTest::newRow("stop on silence") << Rules{Activation(-40, 1)} << 1;
        // leastParts makes sure the rule really splits the random sound, so the comparisons cover
        // many part boundaries.
        QTest::newRow("waiting again, with minutes")
            << Rules{Activation(-40, 1, true), Split(Minutes, 0.05)} << 10;
        QTest::newRow("a growing file's size, with activation")
            << Rules{Activation(-20), Split(Megabytes, 0.001), 4, 44} << 10;
        QTest::newRow("silence") << Rules{{}, Split(Silence, 0.5)} << 10;
        QTest::newRow("silence, waiting again")
            << Rules{Activation(-20, 2, true), Split(Silence, 0.3)} << 10;
    }

    void decisionsDoNotDependOnHowTheSoundIsCut() {
        QFETCH(Rules, rules);
        QFETCH(int, leastParts);

        // The fixed seed gives the same 20000 frames on every run.
        const QList<float> sound = RandomSound(20000, 7);
        const Played whole = Play(rules, sound, {sound.size()});
        QVERIFY2(whole.fault.isEmpty(), qPrintable(whole.fault));
        QVERIFY(whole.timeline.parts() >= leastParts);

        // 20000 blocks of one frame each.
        const Played frameByFrame = Play(rules, sound, QList<qint64>(sound.size(), 1));
        QVERIFY2(frameByFrame.fault.isEmpty(), qPrintable(frameByFrame.fault));
        QCOMPARE(frameByFrame.timeline.text(), whole.timeline.text());
        for (quint32 seed = 1; seed <= 5; ++seed) {
            // Random cuts of 0 to 37 frames, including empty blocks, must give the same merged
            // timeline as one block.
            const Played cut = Play(rules, sound, RandomBlocks(sound.size(), seed));
            QVERIFY2(cut.fault.isEmpty(), qPrintable(cut.fault));
            QCOMPARE(cut.timeline.text(), whole.timeline.text());
        }
    }
};

// Builds main around a core application without a GUI.
QTEST_GUILESS_MAIN(TestSoundFlow)
#include "tst_soundflow.moc"
