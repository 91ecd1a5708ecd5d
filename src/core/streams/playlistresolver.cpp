#include "playlistresolver.h"

#include "core/streams/networkaddress.h"
#include "core/streams/pagefetcher.h"
#include "core/streams/playlist.h"
#include "core/streams/streamaddress.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The most of a playlist that is read.
constexpr qint64 kPlaylistLimit = 1 << 20;
// Enough of the start of a playlist to tell it from a stream: what the
// server sends is judged by this much of it, whatever its Content-Type says.
constexpr qsizetype kSniffBytes = 4096;
// An address in a reason: a playlist's entry may be as long as the playlist.
constexpr int kAddressInReason = 80;
// The reasons a summary of many failed tries names.
constexpr qsizetype kReasonsInSummary = 2;

bool IsLocal(const QString& address) {
    return !address.contains(QLatin1String("://")) ||
           address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

// An address that the program itself can fetch to read or ask about.
bool IsWeb(const QString& address) {
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// A reason from the player or the network as the end of a sentence of ours.
QString InPlainWords(QString text) {
    text = text.trimmed();
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString RedirectLoop() {
    return QStringLiteral("the server redirects in a loop");
}

QString NothingPlayable() {
    return QStringLiteral("the server sent nothing that could be played");
}

QString Loop() {
    return QStringLiteral("the playlists lead to one another in a loop");
}

QString TooDeep() {
    return QStringLiteral("the playlists lead to one another more than %1 deep")
        .arg(PlaylistResolver::kMostNestedPlaylists);
}

} // namespace

PlaylistResolver::PlaylistResolver(PageFetcher& fetcher, std::chrono::seconds deadline,
                                   std::chrono::seconds searchDeadline, QObject* parent)
    : QObject(parent), fetcher_(fetcher), deadlineLength_(deadline), searchLength_(searchDeadline) {
    deadline_.setSingleShot(true);
    deadline_.setInterval(deadline);
    connect(&deadline_, &QTimer::timeout, this, &PlaylistResolver::DeadlinePassed);
    searchDeadline_.setSingleShot(true);
    searchDeadline_.setInterval(searchDeadline);
    connect(&searchDeadline_, &QTimer::timeout, this, &PlaylistResolver::SearchDeadlinePassed);
}

PlaylistResolver::~PlaylistResolver() {
    fetcher_.Cancel();
}

void PlaylistResolver::Start(const QString& address) {
    EndAttempt();
    address_ = address;
    pending_.clear();
    lastReason_.clear();
    lastReasons_.clear();
    played_ = false;
    read_.clear();
    entriesFound_ = 0;
    entriesTried_ = 0;
    entriesLeft_ = false;
    searchDeadline_.stop();
    if (address.isEmpty())
        return;
    searchDeadline_.start();
    pending_.append(Candidate{address});
    TryNext();
}

void PlaylistResolver::Stop() {
    Start(QString());
}

void PlaylistResolver::TryNext() {
    EndAttempt();
    if (pending_.isEmpty()) {
        Fail(lastReason_);
        return;
    }
    current_ = pending_.takeFirst();
    if (current_.entry > 0)
        ++entriesTried_; // skipped or played, it had its turn
    const QString& address = current_.address;
    if (current_.fromNetwork && !IsNetworkAddress(address)) {
        AttemptFailed(
            QStringLiteral("a playlist from the Internet may name only Internet addresses, not %1")
                .arg(ElidedForDisplay(address, kAddressInReason)));
        return;
    }
    if (read_.contains(address)) {
        AttemptFailed(Loop());
        return;
    }
    const bool playlist =
        !current_.asIs && IsPlaylistAddress(address) && (IsLocal(address) || IsWeb(address));
    if (playlist && current_.depth >= kMostNestedPlaylists) {
        AttemptFailed(TooDeep());
        return;
    }
    emit connecting(address, current_.entry, current_.entries);
    if (!address.contains(QLatin1String("://")) && !QFileInfo::exists(address))
        AttemptFailed(QStringLiteral("there is no such file"));
    else if (playlist)
        Read(std::nullopt);
    else
        Play(current_);
}

void PlaylistResolver::Play(const Candidate& candidate) {
    current_ = candidate;
    if (!IsLocal(candidate.address) && !deadline_.isActive())
        deadline_.start();
    emit play(candidate.address);
}

void PlaylistResolver::Read(const std::optional<QString>& failure) {
    ++generation_;
    emit release();
    const QString& address = current_.address;
    if (!IsLocal(address)) {
        if (!deadline_.isActive())
            deadline_.start();
        Fetch(QUrl(address), failure);
        return;
    }
    const QString path =
        address.contains(QLatin1String("://")) ? QUrl(address).toLocalFile() : address;
    const QFileInfo local(path);
    QFile file(path);
    // Only a regular file: opening a FIFO would wait for a writer.
    if (!local.isFile() || !file.open(QIODevice::ReadOnly)) {
        AttemptFailed(failure.value_or(QStringLiteral("the playlist cannot be read")));
        return;
    }
    Resolve(file.read(kPlaylistLimit), path, QUrl::fromLocalFile(local.absoluteFilePath()), {},
            failure, false);
}

void PlaylistResolver::Fetch(const QUrl& url, const std::optional<QString>& failure) {
    sniffed_ = false;
    fetcher_.Fetch(
        url, kPlaylistLimit,
        [this, failure](const PageFetcher::Answer& answer) {
            answered_ = true;
            if (answer.status < 300)
                Arrived(answer.contentType, answer.content, failure);
        },
        // The whole playlist, or as much as is read: its final address is the
        // base of relative entries.
        [this, failure](const PageFetcher::Answer& answer) {
            if (answer.redirectLoop || !answer.error.isEmpty()) {
                AttemptFailed(answer.redirectLoop ? RedirectLoop() : InPlainWords(answer.error));
                return;
            }
            Resolve(answer.content, answer.finalUrl.toString(), answer.finalUrl, answer.contentType,
                    failure, true);
        });
}

// Gives up reading as soon as what comes cannot be a playlist, judged by the
// content: servers give playlists the type of their stream, and streams a
// text type.
void PlaylistResolver::Arrived(const QByteArray& contentType, const QByteArray& start,
                               const std::optional<QString>& failure) {
    if (sniffed_ || start.size() < kSniffBytes)
        return;
    sniffed_ = true; // the rest comes in full, or is not waited for
    if (MayBePlaylist(start.left(kSniffBytes), contentType))
        return;
    fetcher_.Cancel();
    if (failure)
        AttemptFailed(*failure);
    else
        PlayAsIs(); // a stream after all
}

void PlaylistResolver::Resolve(const QByteArray& content, const QString& self, const QUrl& base,
                               const QByteArray& contentType, const std::optional<QString>& failure,
                               bool fetched) {
    const bool media = IsMediaContentType(contentType);
    PlaylistFormat format = RecognisePlaylist(content, contentType);
    if (failure && (played_ || format == PlaylistFormat::Hls))
        format = PlaylistFormat::None; // the player has had its go at it
    else if (!failure && !media && format == PlaylistFormat::None)
        format = PlaylistFormatOfAddress(current_.address);
    if (format == PlaylistFormat::None) {
        if (!failure && media)
            PlayAsIs(); // a short stream at a playlist's address
        else
            AttemptFailed(failure.value_or(NothingPlayable()));
        return;
    }
    const QStringList entries = PlaylistEntries(content, base, format);
    if (format == PlaylistFormat::Hls) {
        // The player fetches the segments it names: from the network, they
        // must be on the network too.
        const auto local = std::find_if(entries.begin(), entries.end(), [](const QString& entry) {
            return !IsNetworkAddress(entry);
        });
        if ((fetched || current_.fromNetwork) && local != entries.end()) {
            AttemptFailed(
                QStringLiteral("a playlist from the Internet may name only Internet addresses, "
                               "not %1")
                    .arg(ElidedForDisplay(*local, kAddressInReason)));
            return;
        }
        Play(Candidate{self, current_.depth, true, current_.fromNetwork});
        return;
    }
    if (current_.depth >= kMostNestedPlaylists) {
        AttemptFailed(TooDeep());
        return;
    }
    if (read_.contains(self) || read_.contains(current_.address)) {
        AttemptFailed(Loop()); // redirected to a playlist read before
        return;
    }
    read_.insert(self);
    read_.insert(current_.address);
    if (entries.isEmpty()) {
        AttemptFailed(QStringLiteral("the playlist holds no address"));
        return;
    }
    TakeEntries(entries, fetched || current_.fromNetwork);
}

// The first entries of the playlist read come next, in their order.
void PlaylistResolver::TakeEntries(const QStringList& entries, bool fromNetwork) {
    entriesFound_ += entries.size();
    entriesLeft_ = entriesLeft_ || entries.size() > kMostEntriesPerPlaylist;
    const int tried =
        static_cast<int>(std::min<qsizetype>(entries.size(), kMostEntriesPerPlaylist));
    for (int i = tried - 1; i >= 0; --i)
        pending_.prepend(
            Candidate{entries[i], current_.depth + 1, false, fromNetwork, i + 1, tried});
    TryNext();
}

void PlaylistResolver::PlayAsIs() {
    Candidate stream = current_;
    stream.asIs = true;
    Play(stream);
}

void PlaylistResolver::CandidatePlaying() {
    if (played_)
        return;
    played_ = true;
    pending_.clear();
    deadline_.stop();
    searchDeadline_.stop();
    emit playing(address_);
}

void PlaylistResolver::CandidateAnswered(int status, const QByteArray& contentType) {
    if (status == 0)
        return; // no answer yet
    answered_ = true;
    // Players play neither of these: read it now rather than after the
    // player gives up on it.
    const PlaylistFormat format = PlaylistFormatOfContentType(contentType);
    if (status < 300 && !played_ && !current_.asIs &&
        (format == PlaylistFormat::Pls || format == PlaylistFormat::Xspf))
        Read(NothingPlayable());
}

void PlaylistResolver::CandidateFailed(const QString& reason, PlayFault fault) {
    const QString& address = current_.address;
    const bool web = IsWeb(address);
    switch (fault) {
    case PlayFault::RedirectLoop:
        AttemptFailed(RedirectLoop());
        break;
    case PlayFault::NoPlayer:
        pending_.clear();
        AttemptFailed(InPlainWords(reason));
        break;
    case PlayFault::UnknownContent:
        if (!played_ && !current_.asIs && (web || IsLocal(address)))
            Read(InPlainWords(reason)); // perhaps a playlist
        else
            AttemptFailed(InPlainWords(reason));
        break;
    case PlayFault::StreamStopped:
        if (web)
            Read(NothingPlayable()); // the source says no more than that: ask the server
        else
            AttemptFailed(InPlainWords(reason));
        break;
    case PlayFault::Other:
        AttemptFailed(InPlainWords(reason));
        break;
    }
}

// The try failed: the next candidate on a later turn of the event loop (a
// long list of missing files must not nest calls), or the report.
void PlaylistResolver::AttemptFailed(const QString& reason) {
    lastReason_ = reason;
    lastReasons_.removeAll(reason);
    lastReasons_.append(reason);
    if (lastReasons_.size() > kReasonsInSummary)
        lastReasons_.removeFirst();
    if (played_ || pending_.isEmpty()) {
        Fail(reason);
        return;
    }
    EndAttempt();
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == generation_)
                TryNext();
        },
        Qt::QueuedConnection);
}

// Reports the failure of the address asked for, once, after the call that
// started it has returned.
void PlaylistResolver::Fail(const QString& reason) {
    const QString address = address_;
    const QString summary = played_ ? reason : Summary(reason);
    pending_.clear();
    EndAttempt();
    searchDeadline_.stop();
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation, address, summary] {
            if (generation == generation_)
                emit failed(address, summary);
        },
        Qt::QueuedConnection);
}

void PlaylistResolver::EndAttempt() {
    ++generation_;
    emit release();
    fetcher_.Cancel();
    deadline_.stop();
    answered_ = false;
}

// The reason, and how many entries of how many were tried when a playlist
// had more than are tried.
QString PlaylistResolver::Summary(const QString& reason) const {
    if (!entriesLeft_)
        return reason;
    return QStringLiteral("%1 (tried %2 of %3 entries)")
        .arg(reason)
        .arg(entriesTried_)
        .arg(entriesFound_);
}

void PlaylistResolver::SearchDeadlinePassed() {
    QString reason = QStringLiteral("nothing played within %1 s").arg(searchLength_.count());
    if (entriesFound_ > 0)
        reason += QStringLiteral(", tried %1 of %2 entries").arg(entriesTried_).arg(entriesFound_);
    if (!lastReasons_.isEmpty())
        reason += QStringLiteral(" (%1)").arg(lastReasons_.join(QLatin1String("; ")));
    entriesLeft_ = false; // said already
    Fail(reason);
}

void PlaylistResolver::DeadlinePassed() {
    const QString reason = answered_ ? QStringLiteral("the server sent no sound within %1 s")
                                     : QStringLiteral("the server did not answer within %1 s");
    AttemptFailed(reason.arg(deadlineLength_.count()));
}
