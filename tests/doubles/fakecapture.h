#pragma once

#include "core/recording/captureport.h"
#include "core/system/clock.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>

// A capture that records the requests it gets. A save writes an empty file at
// its path, so that file naming sees it taken; with `holdSaves` it waits for
// FinishSave(), as a long copy would.
class FakeCapture : public CapturePort {
  public:
    enum class Call { Open, Start, Pause, Resume, Stop, Save, Discard };

    CaptureError OpenRecording(const RecordingPlan& plan, const QString& input) override;
    CaptureError Start() override;
    CaptureError Pause() override;
    CaptureError Resume() override;
    void Stop() override;
    void Save(const QString& path) override;
    void Discard() override { calls.append(Call::Discard); }
    qint64 FreeRecordingSpace() const override { return freeSpace; }
    qint64 RecordedMs() const override;
    QString ErrorDetail() const override { return errorDetail; }

    // Ends a held save with `result`.
    void FinishSave(CaptureError result = CaptureError::None);
    // A loss of the server stops the sound until it is back.
    void Report(const CaptureEvent& event);
    void Progress(int percent) { emit saveProgress(percent); }
    // Levels of the sound recorded, whatever the state, as a capture hands them over.
    void Measure(const AudioLevels& measured) { emit levels(measured); }

    QList<Call> calls;
    QList<AudioFormat> formats; // of each Open
    QList<RecordingPlan> plans; // of each Open
    QStringList inputs;         // of each Open
    QStringList savePaths;      // of each Save
    // Answers for the requests; any other answers None.
    QMap<Call, CaptureError> answers;
    // Answers for saves into a folder (keyed by folder); others answer None.
    QHash<QString, CaptureError> saveAnswers;
    bool holdSaves = false;
    qint64 freeSpace = -1;
    QString errorDetail;
    // With a clock, the sound recorded follows it while sound flows (started,
    // neither paused nor stopped nor without its server), less the first
    // `lateMs` of an input slow to deliver; without one it is `recordedMs`.
    const Clock* clock = nullptr;
    qint64 lateMs = 0;
    qint64 recordedMs = 0;

  private:
    void Flow(bool flowing);
    bool paused_ = false;
    bool lost_ = false;
    bool flowing_ = false;
    qint64 flowingSince_ = 0;
    qint64 flowedMs_ = 0;
};
