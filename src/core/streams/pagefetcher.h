#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

// Reads the start of what a web address serves, for the playlist resolver,
// asynchronously. One fetch at a time: a new one, or Cancel, ends the one
// before without a word. The callbacks may call Fetch or Cancel themselves.
class PageFetcher {
  public:
    // What the server has sent so far.
    struct Answer {
        int status = 0; // HTTP status of the answer, after the redirects it followed
        QByteArray contentType;
        QUrl finalUrl;             // the address after redirects: the base of relative entries
        QByteArray content;        // the start of the body, at most the limit asked for
        QString error;             // why the fetch failed, in the server's or the network's words
        bool redirectLoop = false; // it failed because the server redirects in a loop
    };

    // Called when the headers of an answer that is no redirect come (content
    // empty), and as its body comes; the receiver cancels once it has seen
    // enough.
    using Progress = std::function<void(const Answer&)>;
    // Called once when the body has come, or `limit` bytes of it, or the
    // fetch failed (error set).
    using Done = std::function<void(const Answer&)>;

    virtual ~PageFetcher() = default;

    virtual void Fetch(const QUrl& url, qint64 limit, Progress progress, Done done) = 0;
    virtual void Cancel() = 0;
};
