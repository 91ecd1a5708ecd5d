/*
 * Serves pages kept in a hash on a later turn of the event loop. Fetch and Cancel each raise a
 * generation counter, so any answer whose generation is no longer current is dropped. Respond
 * follows redirects, reports status and type through progress, then hands over the body in pieces
 * up to the limit and ends with done.
 */
#include "fakepagefetcher.h"

#include <QTimer>

namespace {

// Small enough that a playlist comes in several pieces.
constexpr qsizetype kPieceBytes = 1000;
// More redirects than this are a loop, as for Qt's network access.
constexpr int kMostRedirects = 50;

} // namespace

void FakePageFetcher::Serve(const QString& url, const QByteArray& type, const QByteArray& body) {
    pages_[url] = Page{200, type, body, {}, false};
}

void FakePageFetcher::Redirect(const QString& url, const QString& to) {
    pages_[url] = Page{302, {}, {}, to, false};
}

void FakePageFetcher::Silence(const QString& url) {
    pages_[url] = Page{200, {}, {}, {}, true};
}

void FakePageFetcher::Fetch(const QUrl& url, qint64 limit, Progress progress, Done done) {
    const quint64 generation = ++generation_;
    fetched.append(url.toString());
    // singleShot(0) defers the answer, so no callback runs inside Fetch, and a new Fetch before
    // then silences the earlier one.
    QTimer::singleShot(0, this, [=, this] { Respond(generation, url, limit, progress, done); });
}

void FakePageFetcher::Cancel() {
    ++generation_;
}

// Each callback may end this fetch: nothing more is said of it then.
void FakePageFetcher::Respond(quint64 generation, QUrl url, qint64 limit, Progress progress,
                              Done done) {
    // The generation is checked again after every callback, since a callback may cancel or start
    // another fetch.
    if (generation != generation_)
        return;
    Answer answer;
    Page page;
    // Unknown addresses answer 404. Fifty redirects are followed; a fifty-first gives a redirect
    // loop through done alone, with no progress.
    for (int redirects = 0;; ++redirects) {
        const auto found = pages_.constFind(url.toString());
        page = found == pages_.constEnd() ? Page{404, {}, {}, {}, false} : *found;
        if (page.movedTo.isEmpty())
            break;
        if (redirects == kMostRedirects) {
            answer.redirectLoop = true;
            done(answer);
            return;
        }
        // resolved lets a relative target count from the current address.
        url = url.resolved(QUrl(page.movedTo));
    }
    // A silent page calls neither progress nor done.
    if (page.silent)
        return;
    answer.status = page.status;
    answer.contentType = page.type;
    answer.finalUrl = url;
    progress(answer);
    if (generation != generation_)
        return;
    // An error status still gets its status progress first, then done with an error and no body.
    if (page.status >= 400) {
        answer.error = QStringLiteral("File Not Found");
        done(answer);
        return;
    }
    for (qsizetype at = 0; at < page.body.size(); at += kPieceBytes) {
        answer.content += page.body.mid(at, kPieceBytes);
        // A 2500-byte body with limit 1500 gets progress at 1000, then reaches 2000, is cut to
        // 1500 and goes straight to done. With no limit reached, every piece gets a progress
        // before done.
        if (answer.content.size() >= limit) {
            answer.content.truncate(limit);
            break;
        }
        progress(answer);
        if (generation != generation_)
            return;
    }
    done(answer);
}
