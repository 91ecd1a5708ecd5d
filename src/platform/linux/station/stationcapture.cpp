#include "stationcapture.h"

#include "core/station/partname.h"
#include "platform/linux/playback/networkpagefetcher.h"
#include "platform/linux/scratch/scratchfolder.h"

#include <QtEndian>

namespace {

// An Ogg page that ends sound, rather than the codec's headers.
bool EndsSound(const char* page, qint64 size) {
    return size >= 14 && qFromLittleEndian<qint64>(page + 6) > 0;
}

} // namespace

StationCapture::StationCapture() : StationCapture(Options{}) {
}

StationCapture::StationCapture(Options options)
    : ScratchFileCapture(options.scratchFolder),
      writer_(scratchFolder(),
              {[this](CaptureEvent::Kind kind) { return EventNow(kind); },
               [this](const CaptureEvent& event) { Post(event); },
               [this](int error) { WriteFailed(error); }, [this] { return StationName(); }}) {
    PageFetcher* fetcher = options.fetcher;
    if (!fetcher) {
        ownFetcher_ = std::make_unique<NetworkPageFetcher>();
        fetcher = ownFetcher_.get();
    }
    connection_ = std::make_unique<StationConnection>(*fetcher, std::move(options.sources));
    connect(connection_.get(), &StationConnection::newPart, this, &StationCapture::NewPart);
    connect(connection_.get(), &StationConnection::named, this, &StationCapture::Named);
    connect(connection_.get(), &StationConnection::piece, this, &StationCapture::Take);
    connect(connection_.get(), &StationConnection::dropped, this, &StationCapture::Dropped);
    connect(connection_.get(), &StationConnection::lost, this, &StationCapture::Lost);
}

StationCapture::~StationCapture() {
    WaitAndLetGo();
}

qint64 StationCapture::RecordedMs() const {
    return recordedMs_ + (flowing_.isValid() ? flowing_.elapsed() : 0);
}

// The name the station gives itself; else what the recording was told,
// its address as the user knows it.
QString StationCapture::StationName() const {
    return connection_->stationName().isEmpty() ? plan_.tags.station : connection_->stationName();
}

CaptureError StationCapture::OpenRecording(const RecordingPlan& plan, const QString&) {
    if (saving())
        return Refuse(CaptureError::NotReady);
    if (!plan.station || plan.station->address.isEmpty())
        return Refuse(CaptureError::UnsupportedFormat);
    LetGo();
    plan_ = plan;
    recordedMs_ = 0;
    flowing_.invalidate();
    return CaptureError::None;
}

CaptureError StationCapture::Start() {
    if (saving() || !plan_.station)
        return Refuse(CaptureError::NotReady);
    if (state_ != State::Stopped)
        return CaptureError::None;
    // A recording kept after Stop is saved or discarded before the next.
    if (kept_)
        return Refuse(CaptureError::NotReady);
    if (const int error = MakeScratchFolder(scratchFolder()))
        return Refuse(CaptureError::WriteFailed, Detail(scratchFolder(), error));
    state_ = State::Recording;
    ended_ = false;
    lostFor_.invalidate();
    recordedMs_ = 0;
    writer_.StartFlushing();
    connection_->Start(plan_.station->address, plan_.station->splitByTitle);
    return CaptureError::None;
}

CaptureError StationCapture::Pause() {
    if (state_ == State::Stopped)
        return Refuse(CaptureError::NotReady);
    if (state_ == State::Recording) {
        state_ = State::Paused;
        StopFlowing();
    }
    return CaptureError::None;
}

CaptureError StationCapture::Resume() {
    if (ended_)
        return Refuse(CaptureError::WriteFailed,
                      writer_.hasPart() ? writer_.path() : scratchFolder());
    if (state_ == State::Stopped)
        return Refuse(CaptureError::NotReady);
    state_ = State::Recording; // the clock goes on with the next frame written
    return CaptureError::None;
}

void StationCapture::Stop() {
    if (state_ == State::Stopped)
        return;
    state_ = State::Stopped;
    writer_.StopFlushing();
    connection_->Stop();
    StopFlowing();
    // What was written is the recording kept for Save, the part under way.
    if (writer_.Keep())
        kept_ = true;
}

QString StationCapture::StopAndKeep() {
    Stop();
    return writer_.path();
}

bool StationCapture::HasKept() const {
    return writer_.hasPart();
}

bool StationCapture::FinishKept(int* error) {
    *error = writer_.CloseForMove();
    return *error == 0;
}

void StationCapture::ReleaseKept() {
    writer_.Close(false);
    kept_ = false;
}

void StationCapture::DeleteKept() {
    writer_.Close(true);
    kept_ = false;
}

// What the connection brings.

void StationCapture::NewPart(bool missesStart) {
    writer_.End(false);
    writer_.Begin(connection_->title(), missesStart, FileEndingOf(*connection_->codec()));
}

// The part under way has its name now: its tag says so, and the recorder
// hears it.
void StationCapture::Named() {
    writer_.Name(connection_->title());
}

void StationCapture::Take(const FrameScanner::Piece& piece) {
    if (state_ == State::Paused || !writer_.hasPart())
        return; // whole frames are dropped while paused
    Write(piece.data, piece.size);
    if (writer_.hasPart() && !writer_.announced() &&
        (!IsOgg(*connection_->codec()) || EndsSound(piece.data, piece.size)))
        writer_.Announce();
}

// The connection that carried the stream is gone: the part it was writing
// ends there.
void StationCapture::Dropped() {
    StopFlowing();
    writer_.End(true);
}

void StationCapture::Lost(const QString& reason, qint64 retryMs) {
    if (!lostFor_.isValid())
        lostFor_.start();
    CaptureEvent event = EventNow(CaptureEvent::Kind::ConnectionLost);
    event.reason = reason;
    event.retryMs = retryMs;
    Post(event);
}

void StationCapture::Write(const char* data, qint64 size) {
    if (!writer_.OpenFile(!IsOgg(*connection_->codec())))
        return;
    if (state_ == State::Recording && !flowing_.isValid())
        StartFlowing();
    if (lostFor_.isValid()) {
        CaptureEvent event = EventNow(CaptureEvent::Kind::ConnectionBack);
        event.gapMs = lostFor_.elapsed();
        lostFor_.invalidate();
        Post(event);
    }
    writer_.Write(data, size);
}

// The part ends at its last whole write and can be saved; nothing more is
// recorded.
void StationCapture::WriteFailed(int error) {
    ended_ = true;
    connection_->Stop();
    StopFlowing();
    CaptureEvent event = EventNow(CaptureEvent::Kind::DiskFull);
    event.path = !writer_.path().isEmpty() ? writer_.path() : scratchFolder();
    event.reason = qt_error_string(error);
    Post(event);
}

void StationCapture::StartFlowing() {
    flowing_.start();
}

void StationCapture::StopFlowing() {
    if (flowing_.isValid())
        recordedMs_ += flowing_.elapsed();
    flowing_.invalidate();
}

// Queued, so that the recorder's answer (a Stop, a save) never runs inside
// the handling of the bytes.
void StationCapture::Post(const CaptureEvent& event) {
    QMetaObject::invokeMethod(
        this, [this, event] { emit reported(event); }, Qt::QueuedConnection);
}
