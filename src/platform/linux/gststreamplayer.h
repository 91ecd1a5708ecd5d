#pragma once

#include "platform/streamplayer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstBus GstBus;
typedef struct _GstStructure GstStructure;

// The stream player on GStreamer: one audio-only playbin at a time, to the
// default output. Nothing on the window thread waits for the network: the
// pipeline connects on its own threads, playlists are fetched asynchronously,
// and a replaced pipeline is shut down on a thread of its own.
//
// An address is played at once. A playlist is read first when its address
// says so (.pls, .m3u, .xspf, .asx), when the server's Content-Type says so,
// or when the player cannot play what came and it turns out to be one; its
// entries are then tried in order until one plays. Each try has to bring
// sound within a deadline.
class GstStreamPlayer : public StreamPlayer {
    Q_OBJECT

  public:
    explicit GstStreamPlayer(QObject* parent = nullptr);
    ~GstStreamPlayer() override;

    void Navigate(const QString& address) override;
    // Sets GStreamer up on a thread of its own (with a fresh plugin cache that
    // takes seconds) so that nothing waits for it; Navigate does it too.
    void Prepare();

  private:
    // One address to try: the one asked for, or an entry of a playlist.
    struct Candidate {
        QString address;
        int depth = 0;     // how many playlists led to it
        bool asIs = false; // played without looking for a playlist (HLS)
    };

    void Ready();
    void TryNext();
    void Play(const Candidate& candidate);
    // Reads the candidate as a playlist; `failure` is the reason to report
    // when it is none, after the player could not play it.
    void Read(std::optional<QString> failure);
    void Fetch(const QUrl& url, std::optional<QString> failure);
    void Resolve(const QByteArray& content, const QString& self, const QUrl& base,
                 const QByteArray& contentType, const std::optional<QString>& failure);
    void AttemptFailed(const QString& reason);
    void Fail(const QString& reason);
    void EndAttempt();
    void ReleasePipeline();
    void DropFetch();
    void DeadlinePassed();

    void Handle(quint64 generation, GstMessage* message);
    void HandleError(GstMessage* message);
    void HandleHttpHeaders(const GstStructure* headers);
    static int OnBusMessage(GstBus* bus, GstMessage* message, void* self);

    bool preparing_ = false;
    bool ready_ = false;
    std::optional<QString> waiting_; // asked for before GStreamer was ready

    QString address_;          // what the user asked for
    QList<Candidate> pending_; // what to try next, in order
    Candidate current_;        // what is being tried
    QString lastReason_;       // why the last try failed
    bool played_ = false;      // sound came for address_

    // The try in progress.
    quint64 generation_ = 0;
    GstElement* pipeline_ = nullptr;
    QNetworkReply* fetch_ = nullptr;
    QTimer deadline_;
    bool answered_ = false;     // the server sent its headers
    bool redirectLoop_ = false; // the source gave up following redirects
    QString missingPlugin_;

    QNetworkAccessManager* network_;
    QThreadPool teardown_;
};
