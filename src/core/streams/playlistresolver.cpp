#include "playlistresolver.h"

#include "core/streams/pagefetcher.h"
#include "core/streams/playlist.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The most of a playlist that is read.
constexpr qint64 kPlaylistLimit = 1 << 20;
// Enough of the start of a playlist to tell it from a stream; a stream whose
// Content-Type says nothing is given up after this much.
constexpr qsizetype kSniffBytes = 4096;
// Playlists that lead to playlists deeper than this lead in a loop.
constexpr int kMostNestedPlaylists = 4;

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

} // namespace

PlaylistResolver::PlaylistResolver(PageFetcher& fetcher, std::chrono::seconds deadline,
                                   QObject* parent)
    : QObject(parent), fetcher_(fetcher), deadlineLength_(deadline) {
    deadline_.setSingleShot(true);
    deadline_.setInterval(deadline);
    connect(&deadline_, &QTimer::timeout, this, &PlaylistResolver::DeadlinePassed);
}

PlaylistResolver::~PlaylistResolver() {
    fetcher_.Cancel();
}

void PlaylistResolver::Start(const QString& address) {
    EndAttempt();
    address_ = address;
    pending_.clear();
    lastReason_.clear();
    played_ = false;
    if (address.isEmpty())
        return;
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
    const QString& address = current_.address;
    if (!address.contains(QLatin1String("://")) && !QFileInfo::exists(address))
        AttemptFailed(QStringLiteral("there is no such file"));
    else if (!current_.asIs && IsPlaylistAddress(address) && (IsLocal(address) || IsWeb(address)))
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
            failure);
}

void PlaylistResolver::Fetch(const QUrl& url, const std::optional<QString>& failure) {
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
                    failure);
        });
}

// Gives up reading as soon as what comes cannot be a playlist.
void PlaylistResolver::Arrived(const QByteArray& contentType, const QByteArray& start,
                               const std::optional<QString>& failure) {
    if (!IsMediaContentType(contentType) &&
        (start.size() < kSniffBytes || MayBePlaylist(start, contentType)))
        return;
    fetcher_.Cancel();
    if (failure)
        AttemptFailed(*failure);
    else
        Play(Candidate{current_.address, current_.depth, true}); // a stream after all
}

void PlaylistResolver::Resolve(const QByteArray& content, const QString& self, const QUrl& base,
                               const QByteArray& contentType,
                               const std::optional<QString>& failure) {
    PlaylistFormat format = RecognisePlaylist(content, contentType);
    if (failure && (played_ || format == PlaylistFormat::Hls))
        format = PlaylistFormat::None; // the player has had its go at it
    else if (!failure && format == PlaylistFormat::None)
        format = PlaylistFormatOfAddress(current_.address);
    if (format == PlaylistFormat::None) {
        AttemptFailed(failure.value_or(NothingPlayable()));
        return;
    }
    if (format == PlaylistFormat::Hls) {
        Play(Candidate{self, current_.depth, true});
        return;
    }
    if (current_.depth >= kMostNestedPlaylists) {
        AttemptFailed(QStringLiteral("the playlists lead to one another in a loop"));
        return;
    }
    const QStringList entries = PlaylistEntries(content, base, format);
    if (entries.isEmpty()) {
        AttemptFailed(QStringLiteral("the playlist holds no address"));
        return;
    }
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        pending_.prepend(Candidate{entries[i], current_.depth + 1});
    TryNext();
}

void PlaylistResolver::CandidatePlaying() {
    if (played_)
        return;
    played_ = true;
    pending_.clear();
    deadline_.stop();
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
    pending_.clear();
    EndAttempt();
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation, address, reason] {
            if (generation == generation_)
                emit failed(address, reason);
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

void PlaylistResolver::DeadlinePassed() {
    const QString reason = answered_ ? QStringLiteral("the server sent no sound within %1 s")
                                     : QStringLiteral("the server did not answer within %1 s");
    AttemptFailed(reason.arg(deadlineLength_.count()));
}
