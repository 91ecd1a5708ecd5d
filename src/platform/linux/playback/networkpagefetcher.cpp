/*
 * Runs one GET at a time on a QNetworkAccessManager the fetcher owns, and calls done once with the
 * status, content type, final address and at most limit bytes of body. Starting a fetch cancels
 * the one before it. The reply's signals drive HeadersCame, BodyCame and Finished. Each builds its
 * answer with SoFar from the live reply, so reply_ must be set whenever they run.
 */
#include "networkpagefetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <utility>

namespace {

int Status(const QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool IsRedirect(int status) {
    return status >= 300 && status < 400;
}

// Why a fetch failed, in the words a server or the network gives.
QString Failure(const QNetworkReply* reply) {
    const QString phrase =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    // The reason phrase is used only for a 4xx or 5xx answer that has one, such as "Not Found" for
    // a 404. Any other failure gets Qt's error string.
    if (Status(reply) >= 400 && !phrase.isEmpty())
        return phrase;
    return reply->errorString();
}

} // namespace

NetworkPageFetcher::NetworkPageFetcher(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)) {
}

NetworkPageFetcher::~NetworkPageFetcher() {
    Cancel();
}

void NetworkPageFetcher::Fetch(const QUrl& url, qint64 limit, Progress progress, Done done) {
    // The running fetch is aborted and its callbacks dropped before the new reply's signals are
    // connected.
    Cancel();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    reply_ = network_->get(request);
    limit_ = limit;
    content_.clear();
    progress_ = std::move(progress);
    done_ = std::move(done);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &NetworkPageFetcher::HeadersCame);
    connect(reply_, &QNetworkReply::readyRead, this, &NetworkPageFetcher::BodyCame);
    connect(reply_, &QNetworkReply::finished, this, &NetworkPageFetcher::Finished);
}

void NetworkPageFetcher::Cancel() {
    if (QNetworkReply* reply = std::exchange(reply_, nullptr)) {
        // Disconnecting before the abort keeps any signal the abort brings from reaching this
        // object after reply_ is null.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    progress_ = nullptr;
    done_ = nullptr;
}

// The callbacks may cancel this fetch or start another: each is called on a
// copy, after which nothing of this fetch is touched.
void NetworkPageFetcher::HeadersCame() {
    if (IsRedirect(Status(reply_)))
        return; // followed
    const Progress progress = progress_;
    progress(SoFar());
}

void NetworkPageFetcher::BodyCame() {
    if (Status(reply_) >= 300)
        return; // an error page or a redirect: only its status matters
    // Only what still fits is read: with a limit of 4096 and 4000 bytes held, at most 96 more are
    // taken.
    content_ += reply_->read(limit_ - content_.size());
    // Reaching the limit ends the fetch early, and done gets what was read.
    if (content_.size() >= limit_) {
        const Done done = done_;
        const Answer answer = SoFar();
        Cancel();
        done(answer);
        return;
    }
    const Progress progress = progress_;
    progress(SoFar());
}

void NetworkPageFetcher::Finished() {
    Answer answer = SoFar();
    // A redirect loop is flagged rather than reported as an error; on success the rest of the body
    // is read, up to the limit.
    if (reply_->error() == QNetworkReply::TooManyRedirectsError)
        answer.redirectLoop = true;
    else if (reply_->error() != QNetworkReply::NoError)
        answer.error = Failure(reply_);
    else
        answer.content += reply_->read(limit_ - content_.size());
    // done is copied because Cancel clears done_.
    const Done done = done_;
    Cancel();
    done(answer);
}

PageFetcher::Answer NetworkPageFetcher::SoFar() const {
    Answer answer;
    answer.status = Status(reply_);
    answer.contentType = reply_->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    answer.finalUrl = reply_->url();
    answer.content = content_;
    return answer;
}
