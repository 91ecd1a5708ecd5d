/*
 * Keeps one station stream coming by pairing a PlaylistResolver with one byte source per candidate
 * address. The resolver offers candidates through Play, and each is opened as an HTTP or HLS
 * source. Until the codec is known, the first bytes are held and sniffed, and the resolver hears
 * the verdict. Once the codec is known, bytes pass through a FrameScanner into pieces, and a
 * PartSplitter decides where parts begin or get named. A drop after streaming, or a failed
 * resolution, schedules a fresh Connect through the backoff timer. `active_` gates every emission
 * and retry, and `resolving_` marks the time when the resolver still waits for a verdict.
 */
#include "stationconnection.h"

#include "hlsstationsource.h"
#include "httpstationsource.h"
#include "stationbytesource.h"

#include "core/station/oggcomments.h"
#include "core/streams/playlistresolver.h"

namespace {

// HLS is the only thing a .m3u8 address names that is played as it is.
StationConnection::Transport TransportOf(const QUrl& address) {
    // QUrl::path excludes the query, so "/live/index.M3U8" gives Hls while "/play?f=a.m3u8" stays
    // Http.
    return address.path().endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive)
               ? StationConnection::Transport::Hls
               : StationConnection::Transport::Http;
}

// The factory used when the caller gives none.
std::unique_ptr<StationByteSource> RealSource(StationConnection::Transport transport) {
    if (transport == StationConnection::Transport::Hls)
        return std::make_unique<HlsStationSource>();
    return std::make_unique<HttpStationSource>();
}

} // namespace

// The resolver's `failed` carries two strings; only the second, the reason, is kept.
StationConnection::StationConnection(PageFetcher& fetcher, SourceFactory sources, QObject* parent)
    : QObject(parent), sources_(sources ? std::move(sources) : SourceFactory(RealSource)),
      resolver_(std::make_unique<PlaylistResolver>(fetcher)) {
    connect(resolver_.get(), &PlaylistResolver::play, this, &StationConnection::Play);
    connect(resolver_.get(), &PlaylistResolver::release, this, &StationConnection::Release);
    connect(resolver_.get(), &PlaylistResolver::failed, this,
            [this](const QString&, const QString& reason) { ResolveFailed(reason); });
    // Single shot, so each timeout restarts resolution once, and Stop can cancel a pending wait.
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &StationConnection::Connect);
}

// The resolver goes first, while everything it may call on is still there.
StationConnection::~StationConnection() {
    resolver_.reset();
}

QString StationConnection::title() const {
    return splitter_ ? splitter_->title() : QString();
}

// A fresh backoff keeps the waits of an earlier recording from lengthening this one's.
void StationConnection::Start(const QString& address, bool splitByTitle) {
    address_ = address;
    splitByTitle_ = splitByTitle;
    active_ = true;
    backoff_ = ReconnectBackoff();
    Connect();
}

// Clearing `active_` first means nothing emitted during the teardown below can trigger a retry or
// a piece.
void StationConnection::Stop() {
    active_ = false;
    retry_.stop();
    resolving_ = false;
    resolver_->Stop();
    CloseSource();
}

// A timeout that fires after Stop does nothing.
void StationConnection::Connect() {
    if (!active_)
        return;
    resolving_ = true;
    resolver_->Start(address_);
}

// The transport comes from the candidate's path; sniffing may still switch Http to Hls.
void StationConnection::Play(const QString& candidate) {
    const QUrl address(candidate);
    OpenSource(address, TransportOf(address));
}

// Once audio plays, `resolving_` is false, so a late release from the resolver leaves the playing
// source alone.
void StationConnection::Release() {
    if (resolving_)
        CloseSource();
}

// All per-connection state starts over here; `stationName_` survives, being replaced only by a
// non-empty icy-name.
void StationConnection::OpenSource(const QUrl& address, Transport transport) {
    CloseSource();
    source_ = sources_(transport);
    sourceAddress_ = address;
    transport_ = transport;
    contentType_.clear();
    sniffed_.clear();
    codec_.reset();
    earlyTitles_.clear();
    scanner_.reset();
    splitter_.reset();
    connectionFramed_ = false;
    connect(source_.get(), &StationByteSource::answered, this, &StationConnection::Answered);
    connect(source_.get(), &StationByteSource::bytes, this, &StationConnection::Bytes);
    connect(source_.get(), &StationByteSource::title, this, &StationConnection::Title);
    connect(source_.get(), &StationByteSource::failed, this, &StationConnection::SourceFailed);
    connect(source_.get(), &StationByteSource::ended, this, &StationConnection::SourceEnded);
    source_->Open(address);
}

// Often from within one of the source's own signals: it goes once that returns.
void StationConnection::CloseSource() {
    if (!source_)
        return;
    // Disconnecting before Close keeps anything Close emits from reaching this object again.
    source_->disconnect(this);
    source_->Close();
    source_.release()->deleteLater();
}

void StationConnection::Answered(int status, const QByteArray& contentType,
                                 const QString& stationName) {
    // Kept for Sniff, which weighs it together with the bytes.
    contentType_ = contentType;
    if (!stationName.isEmpty())
        stationName_ = stationName;
    if (resolving_)
        resolver_->CandidateAnswered(status, contentType);
}

void StationConnection::Bytes(const QByteArray& data) {
    // Until the codec is known, bytes only accumulate and are sniffed again as a whole.
    if (!codec_) {
        sniffed_.append(data);
        Sniff(false);
        return;
    }
    scanner_->Feed(data.constData(), data.size(),
                   [this](const FrameScanner::Piece& piece) { Take(piece); });
}

void StationConnection::Title(qint64 offset, const QString& title) {
    // Titles that come before the splitter exists are held with their offsets and replayed once it
    // does.
    if (splitter_)
        splitter_->AddTitle(offset, title);
    else
        earlyTitles_.append({offset, title});
}

void StationConnection::Sniff(bool ended) {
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
        // An HLS playlist served over plain HTTP is reopened at the same address as HLS; from an
        // HLS source it is a failure, so it cannot loop.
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
    splitter_ = std::make_unique<PartSplitter>(splitByTitle_, IsOgg(*codec_));
    splitter_->StartConnection();
    // Replayed in arrival order, before any frame, so their offsets apply to the first bytes
    // below.
    for (const auto& [offset, title] : std::exchange(earlyTitles_, {}))
        splitter_->AddTitle(offset, title);
    resolving_ = false;
    connectedFor_.start();
    resolver_->CandidatePlaying();
    // Emptying `sniffed_` before re-feeding sends the held bytes down the scanner path in Bytes.
    const QByteArray first = std::exchange(sniffed_, {});
    Bytes(first);
}

// Where parts begin and learn their names, then the piece itself.
void StationConnection::Take(const FrameScanner::Piece& piece) {
    if (!active_)
        return;
    if (piece.frame) {
        switch (splitter_->AtFrame(piece.offset, piece.chainStart)) {
        case PartSplitter::Step::NewPart:
            // True until a frame of this connection has gone out, so only a connection's first
            // part misses its start.
            emit newPart(!connectionFramed_);
            break;
        case PartSplitter::Step::Named:
            emit named();
            break;
        case PartSplitter::Step::Same:
            break;
        }
        if (IsOgg(*codec_)) {
            if (const auto title = OggCommentTitle(piece.data, piece.size);
                title && splitter_->NameChain(*title) == PartSplitter::Step::Named)
                emit named();
        }
        connectionFramed_ = true;
    }
    emit this->piece(piece);
}

void StationConnection::SourceFailed(const QString& reason) {
    // With `resolving_` false the stream was playing, so this is a drop, not a failed candidate.
    if (!resolving_) {
        Dropped(reason);
        return;
    }
    if (!codec_ && !sniffed_.isEmpty()) {
        // What came before the end may tell what it was.
        Sniff(true);
        // When no codec results, the verdict Sniff gave the resolver stands; when audio is found,
        // its held bytes have gone out already.
        if (!codec_)
            return;
        Dropped(reason);
        return;
    }
    // Nothing was sniffed, so the resolver moves on or gives up.
    resolver_->CandidateFailed(reason, PlayFault::Other);
}

void StationConnection::SourceEnded() {
    SourceFailed(QStringLiteral("the station ended the stream"));
}

// A connection that carried the stream is gone: the part it was writing
// ends there, and a new connection is tried after a wait.
void StationConnection::Dropped(const QString& reason) {
    // `dropped` is emitted even after Stop, so the part under way still ends; only the retry
    // depends on `active_`.
    CloseSource();
    emit dropped();
    if (!active_)
        return;
    // How long this connection carried the stream goes to the backoff; invalidating keeps it from
    // being counted twice.
    const qint64 streamedMs = connectedFor_.isValid() ? connectedFor_.elapsed() : 0;
    connectedFor_.invalidate();
    RetryLater(reason, streamedMs);
}

// No address led to a stream this time; the station may be back later.
void StationConnection::ResolveFailed(const QString& reason) {
    resolving_ = false;
    CloseSource();
    if (!active_)
        return;
    RetryLater(reason, 0);
}

void StationConnection::RetryLater(const QString& reason, qint64 streamedMs) {
    // The same wait both arms the timer and is reported with `lost`.
    const qint64 retryMs = backoff_.Failed(streamedMs);
    retry_.start(int(retryMs));
    emit lost(reason, retryMs);
}
