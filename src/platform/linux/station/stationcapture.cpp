#include "stationcapture.h"

#include "hlsstationsource.h"
#include "httpstationsource.h"
#include "stationbytesource.h"

#include "core/station/oggcomments.h"
#include "core/station/partname.h"
#include "core/streams/playlistresolver.h"
#include "platform/linux/playback/networkpagefetcher.h"
#include "platform/linux/scratch/id3v2tag.h"
#include "platform/linux/scratch/scratchfolder.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <unistd.h>

namespace {

// Room for a tag that a name learnt later fits into, written over in place.
constexpr qsizetype kTagRoom = 1024;
// Written once this much waits, or by the timer, whichever comes first.
constexpr qsizetype kFlushBytes = 64 * 1024;
// A kill loses at most what waited this long.
constexpr int kFlushIntervalMs = 500;

QString Detail(const QString& path, int error) {
    return QStringLiteral("%1: %2").arg(path, qt_error_string(error));
}

// HLS is the only thing a .m3u8 address names that is played as it is.
StationCapture::Transport TransportOf(const QUrl& address) {
    return address.path().endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive)
               ? StationCapture::Transport::Hls
               : StationCapture::Transport::Http;
}

// An Ogg page that ends sound, rather than the codec's headers.
bool EndsSound(const char* page, qint64 size) {
    return size >= 14 && qFromLittleEndian<qint64>(page + 6) > 0;
}

std::unique_ptr<StationByteSource> RealSource(StationCapture::Transport transport) {
    if (transport == StationCapture::Transport::Hls)
        return std::make_unique<HlsStationSource>();
    return std::make_unique<HttpStationSource>();
}

} // namespace

StationCapture::StationCapture() : StationCapture(Options{}) {
}

StationCapture::StationCapture(Options options)
    : options_(std::move(options)),
      save_(
          this, [this](int percent) { emit saveProgress(percent); },
          [this](CaptureError error, const QString& detail) { Saved(error, detail); }) {
    if (options_.scratchFolder.isEmpty())
        options_.scratchFolder = DefaultScratchFolder();
    if (!options_.sources)
        options_.sources = RealSource;
    if (!options_.fetcher) {
        ownFetcher_ = std::make_unique<NetworkPageFetcher>();
        options_.fetcher = ownFetcher_.get();
    }
    resolver_ = std::make_unique<PlaylistResolver>(*options_.fetcher);
    connect(resolver_.get(), &PlaylistResolver::play, this, &StationCapture::Play);
    connect(resolver_.get(), &PlaylistResolver::release, this, &StationCapture::Release);
    connect(resolver_.get(), &PlaylistResolver::failed, this,
            [this](const QString&, const QString& reason) { ResolveFailed(reason); });
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &StationCapture::Connect);
    flush_.setInterval(kFlushIntervalMs);
    connect(&flush_, &QTimer::timeout, this, [this] { Flush(); });
    buffer_.reserve(kFlushBytes + kTagRoom);
}

StationCapture::~StationCapture() {
    save_.Wait(); // before the file it copies is let go
    LetGo();
    resolver_.reset();
}

qint64 StationCapture::FreeRecordingSpace() const {
    return FreeScratchSpace(options_.scratchFolder);
}

qint64 StationCapture::RecordedMs() const {
    return recordedMs_ + (flowing_.isValid() ? flowing_.elapsed() : 0);
}

QString StationCapture::ErrorDetail() const {
    return errorDetail_;
}

// The name the station gives itself; else what the recording was told,
// its address as the user knows it.
QString StationCapture::StationName() const {
    return stationName_.isEmpty() ? plan_.tags.station : stationName_;
}

// The ID3v2 tag at the head of an MP3 or AAC part: its artist and title, the
// station and the day it began.
QByteArray StationCapture::PartTag(qsizetype size) const {
    const StreamTitle title = SplitStreamTitle(part_->title);
    RecordingTags tags;
    tags.title = title.title;
    tags.artist = title.artist;
    tags.station = StationName();
    tags.date = part_->started.date().toString(Qt::ISODate);
    return Id3v2Tag(tags, size);
}

CaptureError StationCapture::Refuse(CaptureError error, const QString& detail) {
    errorDetail_ = detail;
    return error;
}

CaptureError StationCapture::OpenRecording(const RecordingPlan& plan, const QString&) {
    if (save_.running())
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
    if (save_.running() || !plan_.station)
        return Refuse(CaptureError::NotReady);
    if (state_ != State::Stopped)
        return CaptureError::None;
    // A recording kept after Stop is saved or discarded before the next.
    if (kept_)
        return Refuse(CaptureError::NotReady);
    if (const int error = MakeScratchFolder(options_.scratchFolder))
        return Refuse(CaptureError::WriteFailed, Detail(options_.scratchFolder, error));
    state_ = State::Recording;
    ended_ = false;
    backoff_ = ReconnectBackoff();
    lostFor_.invalidate();
    recordedMs_ = 0;
    flush_.start();
    Connect();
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
        return Refuse(CaptureError::WriteFailed, part_ ? part_->path : options_.scratchFolder);
    if (state_ == State::Stopped)
        return Refuse(CaptureError::NotReady);
    state_ = State::Recording; // the clock goes on with the next frame written
    return CaptureError::None;
}

void StationCapture::Stop() {
    if (state_ == State::Stopped)
        return;
    state_ = State::Stopped;
    retry_.stop();
    flush_.stop();
    resolving_ = false;
    resolver_->Stop();
    CloseSource();
    StopFlowing();
    // What was written is the recording kept for Save, the part under way.
    if (part_ && !part_->path.isEmpty()) {
        Flush();
        kept_ = true;
    } else {
        part_.reset();
    }
}

void StationCapture::Save(const QString& path) {
    if (save_.running()) {
        emit saveFinished(Refuse(CaptureError::NotReady));
        return;
    }
    Stop();
    if (!part_ || part_->path.isEmpty()) {
        emit saveFinished(Refuse(CaptureError::NothingRecorded));
        return;
    }
    saveFailed_ = true; // until it is saved: a refusal below keeps it
    QString detail;
    if (const CaptureError refused = BackgroundSave::CheckTarget(path, &detail);
        refused != CaptureError::None) {
        emit saveFinished(Refuse(refused, detail));
        return;
    }
    // Kept locked until the move is done, so that another copy of the
    // program never takes it for one a crash left behind.
    if (part_->fd >= 0) {
        if (const int error = CloseScratchFile(&part_->fd, &part_->lockFd, true)) {
            emit saveFinished(Refuse(CaptureError::WriteFailed, Detail(part_->path, error)));
            return;
        }
    }
    save_.Start(part_->path, path);
}

void StationCapture::Saved(CaptureError error, const QString& detail) {
    if (error == CaptureError::None) {
        CloseKept(false);
        saveFailed_ = false;
    }
    emit saveFinished(Refuse(error, detail));
}

void StationCapture::Discard() {
    if (save_.running())
        return;
    Stop();
    CloseKept(true);
    saveFailed_ = false;
}

// A recording whose save failed stays where it is, whole and unlocked, for
// the next start to offer again; any other is discarded.
void StationCapture::LetGo() {
    if (!part_ || !saveFailed_)
        return Discard();
    Stop();
    CloseKept(false);
    saveFailed_ = false;
}

void StationCapture::CloseKept(bool remove) {
    if (part_) {
        if (part_->fd >= 0)
            close(part_->fd);
        if (remove && !part_->path.isEmpty())
            unlink(QFile::encodeName(part_->path).constData());
        if (part_->lockFd >= 0)
            close(part_->lockFd);
    }
    part_.reset();
    buffer_.clear();
    kept_ = false;
}

// Resolving and connecting.

void StationCapture::Connect() {
    if (state_ == State::Stopped)
        return;
    resolving_ = true;
    resolver_->Start(plan_.station->address);
}

void StationCapture::Play(const QString& candidate) {
    const QUrl address(candidate);
    OpenSource(address, TransportOf(address));
}

void StationCapture::Release() {
    if (resolving_)
        CloseSource();
}

void StationCapture::OpenSource(const QUrl& address, Transport transport) {
    CloseSource();
    source_ = options_.sources(transport);
    sourceAddress_ = address;
    transport_ = transport;
    contentType_.clear();
    sniffed_.clear();
    codec_.reset();
    earlyTitles_.clear();
    scanner_.reset();
    splitter_.reset();
    connectionWritten_ = false;
    connect(source_.get(), &StationByteSource::answered, this, &StationCapture::Answered);
    connect(source_.get(), &StationByteSource::bytes, this, &StationCapture::Bytes);
    connect(source_.get(), &StationByteSource::title, this, &StationCapture::Title);
    connect(source_.get(), &StationByteSource::failed, this, &StationCapture::SourceFailed);
    connect(source_.get(), &StationByteSource::ended, this, &StationCapture::SourceEnded);
    source_->Open(address);
}

// Often from within one of the source's own signals: it goes once that returns.
void StationCapture::CloseSource() {
    if (!source_)
        return;
    source_->disconnect(this);
    source_->Close();
    source_.release()->deleteLater();
}

void StationCapture::Answered(int status, const QByteArray& contentType,
                              const QString& stationName) {
    contentType_ = contentType;
    if (!stationName.isEmpty())
        stationName_ = stationName;
    if (resolving_)
        resolver_->CandidateAnswered(status, contentType);
}

void StationCapture::Bytes(const QByteArray& data) {
    if (!codec_) {
        sniffed_.append(data);
        Sniff(false);
        return;
    }
    scanner_->Feed(data.constData(), data.size(),
                   [this](const FrameScanner::Piece& piece) { Take(piece); });
}

void StationCapture::Title(qint64 offset, const QString& title) {
    if (splitter_)
        splitter_->AddTitle(offset, title);
    else
        earlyTitles_.append({offset, title});
}

void StationCapture::Sniff(bool ended) {
    const StreamSniff sniff = SniffStream(sniffed_, contentType_, ended);
    switch (sniff.verdict) {
    case StreamSniff::Verdict::NeedMore:
        return;
    case StreamSniff::Verdict::NotAudio:
        // Perhaps a playlist, which the resolver reads.
        resolver_->CandidateFailed(QStringLiteral("the server sent no audio stream"),
                                   PlayFault::UnknownContent);
        return;
    case StreamSniff::Verdict::Hls:
        if (transport_ == Transport::Http)
            OpenSource(sourceAddress_, Transport::Hls);
        else
            resolver_->CandidateFailed(QStringLiteral("the HLS stream holds no audio"),
                                       PlayFault::Other);
        return;
    case StreamSniff::Verdict::Audio:
        break;
    }
    codec_ = sniff.codec;
    scanner_ = std::make_unique<FrameScanner>(*codec_);
    scanner_->StartConnection();
    splitter_ = std::make_unique<PartSplitter>(plan_.station->splitByTitle, IsOgg(*codec_));
    splitter_->StartConnection();
    for (const auto& [offset, title] : std::exchange(earlyTitles_, {}))
        splitter_->AddTitle(offset, title);
    resolving_ = false;
    connectedFor_.start();
    resolver_->CandidatePlaying();
    const QByteArray first = std::exchange(sniffed_, {});
    Bytes(first);
}

void StationCapture::SourceFailed(const QString& reason) {
    if (!resolving_) {
        Dropped(reason);
        return;
    }
    if (!codec_ && !sniffed_.isEmpty()) {
        // What came before the end may tell what it was.
        Sniff(true);
        if (!codec_)
            return;
        Dropped(reason);
        return;
    }
    resolver_->CandidateFailed(reason, PlayFault::Other);
}

void StationCapture::SourceEnded() {
    SourceFailed(QStringLiteral("the station ended the stream"));
}

// A connection that carried the stream is gone: the part it was writing
// ends there, and a new connection is tried after a wait.
void StationCapture::Dropped(const QString& reason) {
    CloseSource();
    StopFlowing();
    EndPart(true);
    if (state_ == State::Stopped || ended_)
        return;
    const qint64 streamedMs = connectedFor_.isValid() ? connectedFor_.elapsed() : 0;
    connectedFor_.invalidate();
    RetryLater(reason, streamedMs);
}

// No address led to a stream this time; the station may be back later.
void StationCapture::ResolveFailed(const QString& reason) {
    resolving_ = false;
    CloseSource();
    if (state_ == State::Stopped || ended_)
        return;
    RetryLater(reason, 0);
}

void StationCapture::RetryLater(const QString& reason, qint64 streamedMs) {
    if (!lostFor_.isValid())
        lostFor_.start();
    CaptureEvent event = EventNow(CaptureEvent::Kind::ConnectionLost);
    event.reason = reason;
    event.retryMs = backoff_.Failed(streamedMs);
    retry_.start(int(event.retryMs));
    Post(event);
}

// Writing.

void StationCapture::Take(const FrameScanner::Piece& piece) {
    if (ended_ || state_ == State::Stopped)
        return;
    if (piece.frame) {
        switch (splitter_->AtFrame(piece.offset, piece.chainStart)) {
        case PartSplitter::Step::NewPart:
            // A connection joins the station in the middle of what it plays.
            EndPart(false);
            BeginPart(!connectionWritten_);
            break;
        case PartSplitter::Step::Named:
            Named();
            break;
        case PartSplitter::Step::Same:
            break;
        }
        if (IsOgg(*codec_)) {
            if (const auto title = OggCommentTitle(piece.data, piece.size);
                title && splitter_->NameChain(*title) == PartSplitter::Step::Named)
                Named();
        }
        connectionWritten_ = true;
    }
    if (state_ == State::Paused || !part_)
        return; // whole frames are dropped while paused
    Write(piece.data, piece.size);
    if (part_ && !part_->announced && (!IsOgg(*codec_) || EndsSound(piece.data, piece.size)))
        Announce();
}

void StationCapture::BeginPart(bool missesStart) {
    Part part;
    part.title = splitter_->title();
    part.missesStart = missesStart;
    part.ending = FileEndingOf(*codec_);
    part_ = part;
}

// The file of a part is made with its first frame, in the scratch folder,
// locked while it is written.
bool StationCapture::OpenPartFile() {
    part_->fd = CreateScratchFile(options_.scratchFolder, part_->ending, &part_->path);
    if (part_->fd < 0) {
        const int error = errno;
        part_->path.clear();
        WriteFailed(error);
        return false;
    }
    part_->started = QDateTime::currentDateTime();
    if (!IsOgg(*codec_)) {
        const QByteArray tag = PartTag(kTagRoom);
        part_->tagSize = tag.size();
        buffer_.append(tag);
    }
    return true;
}

void StationCapture::Write(const char* data, qint64 size) {
    if (part_->path.isEmpty() && !OpenPartFile())
        return;
    if (state_ == State::Recording && !flowing_.isValid())
        StartFlowing();
    if (lostFor_.isValid()) {
        CaptureEvent event = EventNow(CaptureEvent::Kind::ConnectionBack);
        event.gapMs = lostFor_.elapsed();
        lostFor_.invalidate();
        Post(event);
    }
    buffer_.append(data, size);
    if (buffer_.size() >= kFlushBytes)
        Flush();
}

bool StationCapture::Flush() {
    if (!part_ || part_->fd < 0 || buffer_.isEmpty())
        return true;
    const char* data = buffer_.constData();
    qint64 left = buffer_.size();
    while (left > 0) {
        const ssize_t written = write(part_->fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            buffer_.clear();
            WriteFailed(error);
            return false;
        }
        data += written;
        left -= written;
    }
    buffer_.clear();
    return true;
}

// The part under way has its name now: its tag says so, and the recorder
// hears it.
void StationCapture::Named() {
    if (!part_)
        return;
    part_->title = splitter_->title();
    if (part_->tagSize > 0 && Flush()) {
        const QByteArray tag = PartTag(part_->tagSize);
        if (tag.size() == part_->tagSize &&
            pwrite(part_->fd, tag.constData(), size_t(tag.size()), 0) != tag.size())
            WriteFailed(errno);
    }
    if (part_ && part_->announced)
        Announce();
}

void StationCapture::Announce() {
    part_->announced = true;
    CaptureEvent event = EventNow(CaptureEvent::Kind::PartStarted);
    event.started = part_->started;
    event.name = PartFileName(part_->title, true);
    event.ending = part_->ending;
    Post(event);
}

// Finished and unlocked: the file is the recorder's to save from now on,
// and a crash before it does leaves it to the next start.
void StationCapture::EndPart(bool missesEnd) {
    if (!part_ || part_->path.isEmpty()) {
        part_.reset();
        return;
    }
    if (!Flush())
        return;
    if (!part_->announced)
        Announce();
    CaptureEvent event = EventNow(CaptureEvent::Kind::PartEnded);
    event.path = part_->path;
    event.started = part_->started;
    event.ended = QDateTime::currentDateTime();
    event.name = PartFileName(part_->title, part_->missesStart || missesEnd);
    event.ending = part_->ending;
    if (const int error = CloseScratchFile(&part_->fd, &part_->lockFd, false)) {
        WriteFailed(error);
        return;
    }
    part_.reset();
    Post(event);
}

// The part ends at its last whole write and can be saved; nothing more is
// recorded.
void StationCapture::WriteFailed(int error) {
    ended_ = true;
    retry_.stop();
    resolving_ = false;
    resolver_->Stop();
    CloseSource();
    StopFlowing();
    CaptureEvent event = EventNow(CaptureEvent::Kind::DiskFull);
    event.path = part_ && !part_->path.isEmpty() ? part_->path : options_.scratchFolder;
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

CaptureEvent StationCapture::EventNow(CaptureEvent::Kind kind) const {
    CaptureEvent event;
    event.kind = kind;
    event.recordedMs = RecordedMs();
    return event;
}

// Queued, so that the recorder's answer (a Stop, a save) never runs inside
// the handling of the bytes.
void StationCapture::Post(const CaptureEvent& event) {
    QMetaObject::invokeMethod(
        this, [this, event] { emit reported(event); }, Qt::QueuedConnection);
}
