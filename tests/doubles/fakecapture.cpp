/*
 * Records each capture request in calls and answers from answers, with None for any request not
 * set. With a clock, Start, Pause, Resume, Stop and server loss or return turn one flowing flag on
 * and off, and RecordedMs adds up the clock time spent flowing. Save makes an empty file at once,
 * or later through FinishSave when saves are held.
 */
#include "doubles/fakecapture.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

CaptureError FakeCapture::OpenRecording(const RecordingPlan& plan, const QString& input) {
    calls.append(Call::Open);
    formats.append(plan.format);
    plans.append(plan);
    inputs.append(input);
    return answers.value(Call::Open, CaptureError::None);
}

CaptureError FakeCapture::Start() {
    calls.append(Call::Start);
    const CaptureError answer = answers.value(Call::Start, CaptureError::None);
    // Only a successful start clears the tally and both flags, so a refused Start leaves the
    // earlier time and state.
    if (answer == CaptureError::None) {
        flowedMs_ = 0;
        paused_ = lost_ = false;
        Flow(true);
    }
    return answer;
}

CaptureError FakeCapture::Pause() {
    calls.append(Call::Pause);
    paused_ = true;
    Flow(false);
    return answers.value(Call::Pause, CaptureError::None);
}

CaptureError FakeCapture::Resume() {
    calls.append(Call::Resume);
    paused_ = false;
    // Resume flows again only while the server is present, and ServerBack checks paused_ in turn,
    // so sound returns only when both allow it.
    Flow(!lost_);
    return answers.value(Call::Resume, CaptureError::None);
}

void FakeCapture::Stop() {
    calls.append(Call::Stop);
    Flow(false);
}

void FakeCapture::Report(const CaptureEvent& event) {
    if (event.kind == CaptureEvent::Kind::ServerLost) {
        lost_ = true;
        Flow(false);
    } else if (event.kind == CaptureEvent::Kind::ServerBack) {
        lost_ = false;
        Flow(!paused_);
    }
    emit reported(event);
}

void FakeCapture::Flow(bool flowing) {
    // Without a clock nothing is tracked; a call that does not change the state is ignored, so
    // flowingSince_ is set only when flow really starts. Flowing from 1000 to 4000 adds 3000 to
    // flowedMs_.
    if (!clock || flowing == flowing_)
        return;
    if (flowing)
        flowingSince_ = clock->MonotonicMs();
    else
        flowedMs_ += clock->MonotonicMs() - flowingSince_;
    flowing_ = flowing;
}

qint64 FakeCapture::RecordedMs() const {
    if (!clock)
        return recordedMs;
    const qint64 flowed = flowedMs_ + (flowing_ ? clock->MonotonicMs() - flowingSince_ : 0);
    // The first lateMs are taken off and the result never goes below zero: 300 ms flowed with
    // lateMs 500 gives 0.
    return std::max<qint64>(0, flowed - lateMs);
}

void FakeCapture::Save(const QString& path) {
    calls.append(Call::Save);
    savePaths.append(path);
    if (!holdSaves)
        FinishSave(answers.value(Call::Save, CaptureError::None));
}

void FakeCapture::FinishSave(CaptureError result) {
    // Works on the newest path in savePaths, so at least one Save must come first.
    const QString path = savePaths.last();
    // An answer set for the path's folder in saveAnswers replaces the result passed in.
    result = saveAnswers.value(QFileInfo(path).path(), result);
    if (result == CaptureError::None) {
        QFile file(path);
        // NewOnly fails on an existing file, so saving twice to one name answers FileExists, as
        // file naming expects.
        if (!file.open(QIODevice::NewOnly))
            result = CaptureError::FileExists;
    }
    emit saveFinished(result);
}
