#pragma once

#include "core/streams/playlistresolver.h"
#include "networkpagefetcher.h"
#include "platform/streamplayer.h"
#include "playbinplayer.h"

#include <QString>
#include <QThreadPool>

#include <chrono>
#include <optional>

// The stream player on GStreamer: the playlist resolver decides what to try,
// reading playlists through Qt's network access, and one playbin plays it.
// Nothing on the window thread waits for GStreamer or the network.
class GstStreamPlayer : public StreamPlayer {
    Q_OBJECT

  public:
    // `searchDeadline`: how long one Play may look for something that plays.
    explicit GstStreamPlayer(
        std::chrono::seconds searchDeadline = PlaylistResolver::kSearchDeadline,
        QObject* parent = nullptr);
    ~GstStreamPlayer() override;

    void Play(const QString& address) override;
    void Stop() override;
    // Sets GStreamer up on a thread of its own (with a fresh plugin cache that
    // takes seconds) so that nothing waits for it; Play does it too.
    void Prepare();

  private:
    void Ready();
    void Ended();

    bool preparing_ = false;
    bool ready_ = false;
    std::optional<QString> waiting_; // asked for before GStreamer was ready

    NetworkPageFetcher fetcher_;
    PlaybinPlayer playbin_;
    PlaylistResolver resolver_;
    QThreadPool setUp_;
};
