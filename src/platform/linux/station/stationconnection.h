#pragma once

#include "core/station/framescanner.h"
#include "core/station/partsplitter.h"
#include "core/station/reconnectbackoff.h"
#include "core/station/streamsniffer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class PageFetcher;
class PlaylistResolver;
class StationByteSource;

// Keeps a station's stream coming for its recording. The station's address
// is resolved like the player's (playlists read, HLS taken as it is), this
// connection standing in for the player: it connects, and tells the
// resolver whether audio came. The stream's first bytes tell its codec; from
// then on its bytes come out as whole frames and what lies between them,
// with where a part begins or learns its name: at the station's titles, on
// each new connection, and at Ogg's own comments.
//
// A connection that carried the stream and drops, or an address that leads
// to no stream, is tried again after a wait that grows while it keeps
// failing. Everything runs on the window thread; the signals come at once.
class StationConnection : public QObject {
    Q_OBJECT

  public:
    enum class Transport { Http, Hls };
    using SourceFactory = std::function<std::unique_ptr<StationByteSource>(Transport)>;

    // `fetcher` reads playlists and outlives this; `sources` empty: the real
    // sources over HTTP and HLS.
    StationConnection(PageFetcher& fetcher, SourceFactory sources, QObject* parent = nullptr);
    ~StationConnection() override;

    // Connects to the station at `address` with a fresh backoff;
    // `splitByTitle`: a new part begins at each title.
    void Start(const QString& address, bool splitByTitle);
    // Ends the connection and any wait for the next; nothing more comes.
    void Stop();

    // The stream's codec, once its first bytes have told it.
    const std::optional<StreamCodec>& codec() const { return codec_; }
    // The name the station gives itself (icy-name); empty until it does.
    const QString& stationName() const { return stationName_; }
    // The name of the part under way, "Artist - Title"; empty: unnamed.
    QString title() const;

  signals:
    // A new part begins with the next piece. `missesStart`: it is the
    // connection's first, joining the station in the middle of what it plays.
    void newPart(bool missesStart);
    // The part under way has its name now (title()).
    void named();
    // The stream's next piece.
    void piece(const FrameScanner::Piece& piece);
    // The connection that carried the stream dropped: the part under way
    // ends there. Unless Stop is called meanwhile, `lost` follows.
    void dropped();
    // There is no stream for now, for `reason`; tried again in `retryMs`.
    void lost(const QString& reason, qint64 retryMs);

  private:
    void Connect();
    void Play(const QString& candidate);
    void Release();
    void OpenSource(const QUrl& address, Transport transport);
    void CloseSource();
    void Answered(int status, const QByteArray& contentType, const QString& stationName);
    void Bytes(const QByteArray& data);
    void Title(qint64 offset, const QString& title);
    void SourceFailed(const QString& reason);
    void SourceEnded();
    void Sniff(bool ended);
    void Take(const FrameScanner::Piece& piece);
    void Dropped(const QString& reason);
    void ResolveFailed(const QString& reason);
    // Tries again after the backoff's wait for a connection that carried the
    // stream for `streamedMs` (0: none).
    void RetryLater(const QString& reason, qint64 streamedMs);

    SourceFactory sources_;
    std::unique_ptr<PlaylistResolver> resolver_;
    QString address_;
    bool splitByTitle_ = false;
    bool active_ = false; // between Start and Stop

    std::unique_ptr<StationByteSource> source_;
    QUrl sourceAddress_;
    Transport transport_ = Transport::Http;
    bool resolving_ = false; // the resolver waits to hear whether audio came
    QByteArray contentType_;
    QString stationName_;
    QByteArray sniffed_; // the connection's first bytes until the codec is known
    std::optional<StreamCodec> codec_;
    QList<std::pair<qint64, QString>> earlyTitles_; // before the codec is known
    std::unique_ptr<FrameScanner> scanner_;
    std::unique_ptr<PartSplitter> splitter_;
    bool connectionFramed_ = false; // a frame of this connection has gone out
    QElapsedTimer connectedFor_;
    ReconnectBackoff backoff_;
    QTimer retry_;
};
