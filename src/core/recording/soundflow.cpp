#include "soundflow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Kind = SoundFlow::Step::Kind;

// Whole frames in a time; a rule's length is at least one frame, so that a
// rule of zero cannot end a part before it holds anything.
qint64 FramesIn(double seconds, int samplesPerSecond) {
    return std::max<qint64>(1, std::llround(seconds * samplesPerSecond));
}

// Adds frames to the last step when it is of the same kind: a block yields a
// few steps, not one per frame.
void Add(QList<SoundFlow::Step>& steps, Kind kind) {
    if (!steps.isEmpty() && steps.last().kind == kind)
        ++steps.last().frames;
    else
        steps.append({kind, 1});
}

} // namespace

SoundFlow::SoundFlow(int samplesPerSecond, int fileBytesPerFrame, qint64 headerBytes,
                     std::optional<SoundActivation> activation, SplitRule split)
    : activation_(activation), split_(split),
      // A silence split without sound activation hears sound at the
      // activation's usual threshold.
      threshold_(float(std::pow(10.0, activation.value_or(SoundActivation{}).thresholdDb / 20))),
      preRecordFrames_(std::llround(kPreRecordSeconds * samplesPerSecond)),
      maxPartFrames_(std::numeric_limits<qint64>::max()), waiting_(activation.has_value()) {
    if (activation && activation->stopAfterSilenceSeconds)
        stopRun_ = FramesIn(*activation->stopAfterSilenceSeconds, samplesPerSecond);
    switch (split.kind) {
    case SplitRule::Kind::None:
        break;
    case SplitRule::Kind::Minutes:
        maxPartFrames_ = FramesIn(split.amount * 60, samplesPerSecond);
        break;
    case SplitRule::Kind::Megabytes: {
        const qint64 limit = std::llround(split.amount * 1e6);
        if (fileBytesPerFrame > 0)
            maxPartFrames_ = std::max<qint64>(1, (limit - headerBytes) / fileBytesPerFrame);
        else
            maxFileBytes_ = limit;
        break;
    }
    case SplitRule::Kind::Silence:
        splitRun_ = FramesIn(split.amount, samplesPerSecond);
        break;
    }
}

QList<SoundFlow::Step> SoundFlow::Feed(const float* peaks, qint64 count, qint64 partFileBytes) {
    QList<Step> steps;
    if (ended_)
        return steps;
    if (!started_) {
        started_ = true;
        if (!activation_)
            StartPart(steps, 0);
    }
    // The size of a compressed file is known only now, before the block.
    const bool fileIsFull = maxFileBytes_ > 0 && partFileBytes >= maxFileBytes_;
    for (qint64 i = 0; i < count; ++i) {
        const bool sound = peaks[i] >= threshold_;
        if (waiting_) {
            if (!sound) {
                ++skipped_;
                Add(steps, Kind::Skip);
                continue;
            }
            // The sound before the threshold, no more than was skipped since
            // the last part, and leaving room in the part for this frame.
            StartPart(steps, std::min({preRecordFrames_, skipped_, maxPartFrames_ - 1}));
        } else if (PartIsFull(sound, i == 0 && fileIsFull)) {
            steps.append({Kind::EndPart});
            StartPart(steps, 0);
        }
        Add(steps, Kind::Write);
        ++partFrames_;
        if (sound) {
            partHasSound_ = true;
            silentFrames_ = 0;
            continue;
        }
        // The silence that ends a recording runs on across the parts a split
        // makes: it is the recording's silence, not the file's.
        ++silentFrames_;
        if (stopRun_ && silentFrames_ == *stopRun_) {
            steps.append({Kind::EndPart});
            partFrames_ = 0;
            if (!activation_->waitAgain) {
                ended_ = true;
                steps.append({Kind::EndRecording});
                return steps;
            }
            waiting_ = true;
            skipped_ = 0;
        }
    }
    return steps;
}

bool SoundFlow::PartIsFull(bool sound, bool fileIsFull) const {
    if (partFrames_ >= maxPartFrames_ || (fileIsFull && partFrames_ > 0))
        return true;
    // A silence split waits for the next sound, so that the silence stays
    // with the part it follows. Silence before the part's first sound is
    // not a pause in it.
    return split_.kind == SplitRule::Kind::Silence && sound && partHasSound_ &&
           silentFrames_ >= splitRun_;
}

void SoundFlow::StartPart(QList<Step>& steps, qint64 preRecorded) {
    steps.append({Kind::StartPart, preRecorded});
    waiting_ = false;
    partFrames_ = preRecorded;
    partHasSound_ = false;
}
