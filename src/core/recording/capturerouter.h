#pragma once

#include "captureport.h"

// One capture for the recorder over two: the audio server's input, and a
// station recorded as it is broadcast. Each recording goes to the one its
// plan names, and only that one's signals reach the recorder.
class CaptureRouter : public CapturePort {
    Q_OBJECT

  public:
    CaptureRouter(CapturePort& input, CapturePort& station, QObject* parent = nullptr);

    CaptureError OpenRecording(const RecordingPlan& plan, const QString& input) override;
    CaptureError Start() override { return active_->Start(); }
    CaptureError Pause() override { return active_->Pause(); }
    CaptureError Resume() override { return active_->Resume(); }
    void Stop() override { active_->Stop(); }
    void Save(const QString& path) override { active_->Save(path); }
    void Discard() override { active_->Discard(); }
    qint64 FreeRecordingSpace() const override { return active_->FreeRecordingSpace(); }
    qint64 RecordedMs() const override { return active_->RecordedMs(); }
    QString ErrorDetail() const override { return active_->ErrorDetail(); }

  private:
    void Forward(CapturePort& capture);

    CapturePort& input_;
    CapturePort& station_;
    CapturePort* active_;
};
