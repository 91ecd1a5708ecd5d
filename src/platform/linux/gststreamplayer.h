#pragma once

#include "platform/streamplayer.h"

#include <QString>
#include <QThreadPool>

#include <optional>

class QNetworkAccessManager;
typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstBus GstBus;

// The stream player on GStreamer: one audio-only playbin at a time, to the
// default output. Nothing on the window thread waits for the network: the
// pipeline connects on its own threads, playlists are fetched asynchronously,
// and a replaced pipeline is shut down on a thread of its own.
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
    void Play(const QString& uri);
    void ResolvePlaylist(const QString& address);
    void Handle(quint64 generation, GstMessage* message);
    void Fail(const QString& reason);
    void FailLater(const QString& reason);
    void Diagnose(const QString& uri);
    void Release();
    static int OnBusMessage(GstBus* bus, GstMessage* message, void* self);

    void Ready();

    bool preparing_ = false;
    bool ready_ = false;
    std::optional<QString> waiting_; // asked for before GStreamer was ready

    QString address_; // what the user asked for
    QString uri_;     // what the pipeline plays

    quint64 generation_ = 0;
    GstElement* pipeline_ = nullptr;
    QString missingPlugin_;
    bool reportedPlaying_ = false;
    QNetworkAccessManager* network_;
    QThreadPool teardown_;
};
