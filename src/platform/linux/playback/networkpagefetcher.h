#pragma once

#include "core/streams/pagefetcher.h"

#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches web addresses with Qt's network access, following redirects, on
// the window thread's event loop without blocking it.
class NetworkPageFetcher : public QObject, public PageFetcher {
    Q_OBJECT

  public:
    // How the program names itself to stations, for playlists and streams alike.
    static constexpr const char* kUserAgent = "Tandix Audio Recorder/6.0";

    explicit NetworkPageFetcher(QObject* parent = nullptr);
    ~NetworkPageFetcher() override;

    void Fetch(const QUrl& url, qint64 limit, Progress progress, Done done) override;
    void Cancel() override;

  private:
    void HeadersCame();
    void BodyCame();
    void Finished();
    Answer SoFar() const;

    QNetworkAccessManager* network_; // a child of this
    QNetworkReply* reply_ = nullptr;
    qint64 limit_ = 0;
    QByteArray content_;
    Progress progress_;
    Done done_;
};
