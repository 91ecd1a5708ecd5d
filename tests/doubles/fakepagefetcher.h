#pragma once

#include "core/streams/pagefetcher.h"

#include <QHash>
#include <QObject>
#include <QStringList>

// A web server in memory for the playlist resolver: pages by address, served
// on a later turn of the event loop, their bodies in small pieces.
class FakePageFetcher : public QObject, public PageFetcher {
  public:
    struct Page {
        int status = 200;
        QByteArray type;
        QByteArray body;
        QString movedTo;     // a redirect to this address, relative or not
        bool silent = false; // takes the request and never answers
    };

    void Serve(const QString& url, const QByteArray& type, const QByteArray& body);
    void Redirect(const QString& url, const QString& to);
    void Silence(const QString& url);

    void Fetch(const QUrl& url, qint64 limit, Progress progress, Done done) override;
    void Cancel() override;

    QStringList fetched; // the addresses asked for, in order

  private:
    void Respond(quint64 generation, QUrl url, qint64 limit, Progress progress, Done done);

    QHash<QString, Page> pages_;
    quint64 generation_ = 0; // the fetch in progress
};
