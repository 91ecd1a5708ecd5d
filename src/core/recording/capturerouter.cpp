#include "capturerouter.h"

CaptureRouter::CaptureRouter(CapturePort& input, CapturePort& station, QObject* parent)
    : CapturePort(parent), input_(input), station_(station), active_(&input) {
    Forward(input);
    Forward(station);
}

// A recording kept unsaved by the other capture stays there until the next
// recording of that kind replaces it: each capture discards its own.
CaptureError CaptureRouter::OpenRecording(const RecordingPlan& plan, const QString& input) {
    active_ = plan.station ? &station_ : &input_;
    return active_->OpenRecording(plan, input);
}

void CaptureRouter::Forward(CapturePort& capture) {
    connect(&capture, &CapturePort::saveProgress, this, [this, &capture](int percent) {
        if (active_ == &capture)
            emit saveProgress(percent);
    });
    connect(&capture, &CapturePort::saveFinished, this, [this, &capture](CaptureError result) {
        if (active_ == &capture)
            emit saveFinished(result);
    });
    connect(&capture, &CapturePort::reported, this, [this, &capture](const CaptureEvent& event) {
        if (active_ == &capture)
            emit reported(event);
    });
    connect(&capture, &CapturePort::levels, this, [this, &capture](const AudioLevels& measured) {
        if (active_ == &capture)
            emit levels(measured);
    });
}
