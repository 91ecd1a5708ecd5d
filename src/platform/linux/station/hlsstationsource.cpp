/*
 * Fetches an HLS station through a QNetworkAccessManager and turns it into one byte stream. The
 * playlist is fetched first; a master playlist is followed once to its audio variant, and the
 * segments of the media playlist are queued by sequence number and fetched one reply at a time.
 * Each fetch ends in Fetched, which hands the body to PlaylistCame or SegmentCame, and these call
 * Next for the following step. A live playlist is fetched again on a single-shot timer. Close
 * bumps generation_, so code that emits a signal can notice when a slot closed or reopened the
 * source, and stop.
 */
#include "hlsstationsource.h"

#include "platform/linux/playback/networkpagefetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// Playlists are a few KiB; segments hold seconds of sound, a few hundred KiB.
constexpr qint64 kLargestPlaylist = 1024 * 1024;
// Checked against the bytes received so far, so a larger reply is aborted before it all arrives.
constexpr qint64 kLargestSegment = 32 * 1024 * 1024;
constexpr int kMostRedirects = 5;
// Players start this many segments before a live playlist's end, as its
// newest segment may still be filling elsewhere.
constexpr int kLiveStartSegments = 3;
// A live station may drop a segment before it is fetched; several in a row
// gone means the station is.
constexpr int kMostMissingInARow = 3;
// What the station's HTTP may take to answer before it counts as gone.
constexpr std::chrono::seconds kTransferTimeout{30};
// A live playlist that names no new segment for this many target durations
// (and at least kLongestStall) belongs to a station that has stopped.
constexpr int kStalledTargets = 3;
constexpr std::chrono::seconds kLongestStall{15};

// Only http and https pass, in any letter case.
bool IsWeb(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The size of the ID3 tags before a packed audio segment's sound.
qsizetype LeadingTags(QByteArrayView data) {
    // Each ID3v2 tag has a 10-byte header whose bytes 6 to 9 hold a size of seven bits each. For
    // example, 00 00 02 01 gives 2 << 7 | 1 = 257, so the tag spans 267 bytes, or 277 when flag
    // 0x10 of byte 5 adds a footer. Tags that follow one another are all skipped.
    qsizetype at = 0;
    while (data.size() - at >= 10 && data.sliced(at).startsWith("ID3")) {
        const auto byte = [&](int i) { return static_cast<unsigned char>(data[at + i]); };
        const qsizetype size = (qsizetype(byte(6) & 0x7F) << 21) | ((byte(7) & 0x7F) << 14) |
                               ((byte(8) & 0x7F) << 7) | (byte(9) & 0x7F);
        const bool footer = byte(5) & 0x10;
        at += 10 + size + (footer ? 10 : 0);
    }
    // A tag that claims more bytes than there are is clamped to the data's end.
    return std::min(at, data.size());
}

// The codec of packed audio by its first frame header.
TsAudio::Codec PackedCodec(QByteArrayView audio) {
    // Frames of both codecs start with an 0xFF sync byte; the second byte tells them apart.
    if (audio.size() < 2 || static_cast<unsigned char>(audio[0]) != 0xFF)
        return TsAudio::Codec::Unknown;
    const int second = static_cast<unsigned char>(audio[1]);
    // Mask 0xF6 keeps the four sync bits and the two layer bits: 0xF1 gives 0xF0 (AAC), while 0xFB
    // gives 0xF2 and falls through to MPEG audio, as 0xFB & 0xE0 is 0xE0.
    if ((second & 0xF6) == 0xF0)
        return TsAudio::Codec::Aac; // ADTS: sync, layer 0
    if ((second & 0xE0) == 0xE0)
        return TsAudio::Codec::MpegAudio;
    return TsAudio::Codec::Unknown;
}

bool IsTransportStream(QByteArrayView segment) {
    // MPEG-TS packets begin with the sync byte 0x47.
    return !segment.isEmpty() && segment.front() == 0x47;
}

} // namespace

HlsStationSource::HlsStationSource(QObject* parent)
    : StationByteSource(parent), network_(new QNetworkAccessManager(this)) {
    // Straight to the station, as HttpStationSource does.
    network_->setProxy(QNetworkProxy::NoProxy);
    refresh_.setSingleShot(true);
    // A refresh due while a fetch runs is only marked; Next takes it up when that fetch ends.
    connect(&refresh_, &QTimer::timeout, this, [this] {
        refreshDue_ = true;
        if (fetching_ == Fetching::Nothing)
            Next();
    });
}

HlsStationSource::~HlsStationSource() {
    Close();
}

void HlsStationSource::Open(const QUrl& address) {
    Close();
    if (!IsWeb(address)) {
        Fail(tr("%1 is not a web address").arg(address.toDisplayString()));
        return;
    }
    playlist_ = address;
    Fetch(playlist_, Fetching::Playlist);
}

void HlsStationSource::Close() {
    ++generation_;
    refresh_.stop();
    // The reply is disconnected before abort so its finished signal never reaches Fetched, which
    // expects reply_ to be set.
    if (QNetworkReply* reply = std::exchange(reply_, nullptr)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    fetching_ = Fetching::Nothing;
    playlist_.clear();
    variantChosen_ = false;
    live_ = false;
    refreshDue_ = false;
    grown_.invalidate();
    queue_.clear();
    nextSequence_ = -1;
    missingInARow_ = 0;
    ts_ = TsAudio();
    answered_ = false;
}

// Only one reply is held in reply_; callers start a fetch only when fetching_ is Nothing.
void HlsStationSource::Fetch(const QUrl& address, Fetching what) {
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(NetworkPageFetcher::kUserAgent));
    // Each redirect is checked: a station's server never sends us off the web.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMostRedirects);
    request.setTransferTimeout(int(std::chrono::milliseconds(kTransferTimeout).count()));
    fetching_ = what;
    reply_ = network_->get(request);
    const qint64 limit = what == Fetching::Playlist ? kLargestPlaylist : kLargestSegment;
    // Under UserVerifiedRedirectPolicy the redirect goes on only once redirectAllowed is emitted;
    // otherwise Fail closes and aborts the reply.
    connect(reply_, &QNetworkReply::redirected, this, [this](const QUrl& next) {
        if (IsWeb(next))
            emit reply_->redirectAllowed();
        else
            Fail(tr("the station redirected to %1, which is not a web address")
                     .arg(next.toDisplayString()));
    });
    connect(reply_, &QNetworkReply::downloadProgress, this, [this, limit](qint64 received, qint64) {
        if (received > limit)
            Fail(tr("the station sent a part of the stream too large to be one"));
    });
    connect(reply_, &QNetworkReply::finished, this, &HlsStationSource::Fetched);
}

void HlsStationSource::Fetched() {
    // reply_ and fetching_ are cleared first, so the handlers below may start the next Fetch.
    QNetworkReply* reply = std::exchange(reply_, nullptr);
    reply->deleteLater();
    const Fetching what = std::exchange(fetching_, Fetching::Nothing);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        const QString phrase =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        // An HTTP error status is shown with its phrase; without one, Qt's network error text is
        // used.
        const QString why = status >= 400 ? tr("the server answered %1 %2").arg(status).arg(phrase)
                                          : reply->errorString();
        // On a live playlist a segment gone with 404 or 410 counts as dropped by the station, not
        // as a failure.
        if (what == Fetching::Segment && live_ && (status == 404 || status == 410))
            SegmentMissing(why);
        else if (what == Fetching::Segment)
            Fail(tr("could not fetch a part of the stream: %1").arg(why));
        else
            Fail(tr("could not fetch the station's playlist: %1").arg(why));
        return;
    }
    const QByteArray content = reply->readAll();
    if (what == Fetching::Playlist)
        PlaylistCame(content);
    else
        SegmentCame(content);
}

void HlsStationSource::PlaylistCame(const QByteArray& content) {
    const HlsPlaylist playlist = HlsPlaylist::Parse(content, playlist_);
    if (!playlist.problem.isEmpty()) {
        Fail(playlist.problem);
        return;
    }
    if (playlist.IsMaster()) {
        // std::exchange returns the old value, so a second master playlist fails.
        if (std::exchange(variantChosen_, true)) {
            Fail(tr("the station's playlist names playlists of playlists"));
            return;
        }
        // Later refreshes fetch the media playlist itself.
        playlist_ = *playlist.AudioVariant();
        Fetch(playlist_, Fetching::Playlist);
        return;
    }
    live_ = !playlist.ended;
    const QList<HlsPlaylist::Segment>& segments = playlist.segments;
    // The first time only: a live playlist with 10 segments starts at index 7; with 2, max(-1, 0)
    // starts at 0. A finished playlist starts at its first segment.
    if (nextSequence_ < 0 && !segments.isEmpty()) {
        const qsizetype first =
            live_ ? std::max<qsizetype>(segments.size() - kLiveStartSegments, 0) : 0;
        nextSequence_ = segments[first].sequence;
    }
    bool grew = false;
    for (const HlsPlaylist::Segment& segment : segments) {
        // last is the newest sequence queued, or else the one last taken, so a refetched playlist
        // adds only newer segments and never repeats one.
        const qint64 last = queue_.isEmpty() ? nextSequence_ - 1 : queue_.back().sequence;
        if (segment.sequence > last) {
            queue_.append(segment); // a station may drop segments before they are fetched
            grew = true;
        }
    }
    if (live_) {
        // The stall limit is max(3 × target, 15 s): a target of 6 gives 18 s, one of 2 gives 15 s.
        const int seconds = std::max(playlist.targetSeconds, 1);
        const std::chrono::milliseconds stall = std::max<std::chrono::milliseconds>(
            std::chrono::seconds(seconds * kStalledTargets), kLongestStall);
        // The first live playlist starts the clock.
        if (grew || !grown_.isValid()) {
            grown_.start();
        } else if (std::chrono::milliseconds(grown_.elapsed()) > stall) {
            Fail(tr("the station's playlist has named nothing new for %1 seconds")
                     .arg(std::chrono::duration_cast<std::chrono::seconds>(stall).count()));
            return;
        }
        // A playlist that did not grow is asked again sooner.
        refresh_.start(grew ? std::chrono::milliseconds(seconds * 1000)
                            : std::chrono::milliseconds(seconds * 500));
    }
    Next();
}

void HlsStationSource::SegmentCame(const QByteArray& content) {
    missingInARow_ = 0;
    // Deliver emits signals, and a slot may Close or Open; Next must then not run on the new
    // state.
    const quint64 generation = generation_;
    if (IsTransportStream(content)) {
        // ts_ is reset only by Close, so its state carries over from one TS segment to the next.
        const QByteArray audio = ts_.Feed(content);
        if (ts_.codec() == TsAudio::Codec::Unknown) {
            Fail(tr("the station's stream holds no sound this program can record"));
            return;
        }
        Deliver(audio, ts_.codec());
    } else {
        // Packed segments are checked one by one, each after its ID3 tags.
        const QByteArrayView audio = QByteArrayView(content).sliced(LeadingTags(content));
        const TsAudio::Codec codec = PackedCodec(audio);
        if (codec == TsAudio::Codec::Unknown) {
            Fail(tr("the station's stream holds no sound this program can record"));
            return;
        }
        Deliver(audio.toByteArray(), codec);
    }
    if (generation == generation_)
        Next();
}

void HlsStationSource::SegmentMissing(const QString& reason) {
    // The count is reset by each segment that arrives, so the fourth missing one in a row fails.
    if (++missingInARow_ > kMostMissingInARow) {
        Fail(tr("could not fetch a part of the stream: %1").arg(reason));
        return;
    }
    Next();
}

void HlsStationSource::Next() {
    // A due refresh goes before queued segments.
    if (refreshDue_) {
        refreshDue_ = false;
        Fetch(playlist_, Fetching::Playlist);
    } else if (!queue_.isEmpty()) {
        const HlsPlaylist::Segment segment = queue_.takeFirst();
        // Set on take, so a refetched playlist skips this segment even when the queue is empty.
        nextSequence_ = segment.sequence + 1;
        Fetch(segment.address, Fetching::Segment);
    } else if (!live_) {
        Close();
        emit ended();
    }
}

void HlsStationSource::Deliver(const QByteArray& audio, TsAudio::Codec codec) {
    if (audio.isEmpty())
        return;
    const quint64 generation = generation_;
    // answered is emitted once per Open, before the first bytes, with a type chosen by the codec.
    if (!std::exchange(answered_, true)) {
        emit answered(200, codec == TsAudio::Codec::Aac ? "audio/aac" : "audio/mpeg", QString());
        if (generation != generation_)
            return;
    }
    emit bytes(audio);
}

void HlsStationSource::Fail(const QString& reason) {
    // Closing first leaves the state reset, so a slot of failed may Open again.
    Close();
    emit failed(reason);
}
