#pragma once

#include "core/recording/captureport.h"
#include "core/recording/recordingplan.h"
#include "core/station/framescanner.h"
#include "core/station/partsplitter.h"
#include "core/station/reconnectbackoff.h"
#include "core/station/streamsniffer.h"
#include "platform/linux/scratch/backgroundsave.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class PageFetcher;
class PlaylistResolver;
class StationByteSource;

// Records a station as it broadcasts: its own bytes, never decoded, into
// files of the stream's own format (.mp3, .aac, .ogg, .opus), one per title
// when the station sends titles. The station's address is resolved like the
// player's (playlists read, HLS taken as it is), this capture standing in
// for the player: it connects, and tells the resolver whether audio came.
//
// Each part is written to a locked scratch file as the bytes arrive, on the
// window thread, whole frames only, and reported: PartStarted when its first
// frame is written (again when it learns its name), PartEnded when the next
// one begins. The first part, the last, and those either side of a dropped
// connection miss their start or end and are named so. MP3 and AAC parts
// begin with an ID3v2 tag; Ogg parts carry the stream's own comments.
//
// A dropped connection is tried again after a wait that grows while it
// keeps failing; the recording goes on in a new part. RecordedMs counts
// the time on a monotonic clock while bytes flow and the recording is not
// paused: the stream is never decoded to learn its length.
class StationCapture : public CapturePort {
    Q_OBJECT

  public:
    enum class Transport { Http, Hls };
    using SourceFactory = std::function<std::unique_ptr<StationByteSource>(Transport)>;

    struct Options {
        // Empty: the user's folder of unsaved recordings.
        QString scratchFolder;
        // Empty: the real sources over HTTP and HLS.
        SourceFactory sources;
        // Reads playlists; null: one of its own over the network.
        PageFetcher* fetcher = nullptr;
    };

    StationCapture();
    explicit StationCapture(Options options);
    ~StationCapture() override;

    CaptureError OpenRecording(const RecordingPlan& plan, const QString& input) override;
    CaptureError Start() override;
    CaptureError Pause() override;
    CaptureError Resume() override;
    void Stop() override;
    void Save(const QString& path) override;
    void Discard() override;
    qint64 FreeRecordingSpace() const override;
    qint64 RecordedMs() const override;
    QString ErrorDetail() const override;

  private:
    // The part under way: its file exists from its first written byte.
    struct Part {
        QString title; // the station's, "Artist - Title"; empty: unnamed
        bool missesStart = false;
        QDateTime started;
        QString ending;
        QString path;
        int fd = -1;
        int lockFd = -1;
        qint64 tagSize = 0; // the ID3v2 tag at its head, rewritten when it is named
        bool announced = false;
    };

    CaptureError Refuse(CaptureError error, const QString& detail = {});
    QString StationName() const;
    QByteArray PartTag(qsizetype size) const;
    // Resolving and connecting.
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
    void Dropped(const QString& reason);
    void ResolveFailed(const QString& reason);
    // Reports the connection lost and tries again after the backoff's wait
    // for a connection that carried the stream for `streamedMs` (0: none).
    void RetryLater(const QString& reason, qint64 streamedMs);
    // Writing.
    void Take(const FrameScanner::Piece& piece);
    void BeginPart(bool missesStart);
    bool OpenPartFile();
    void Write(const char* data, qint64 size);
    bool Flush();
    void Named();
    void Announce();
    void EndPart(bool missesEnd);
    void WriteFailed(int error);
    void Saved(CaptureError error, const QString& detail);
    void CloseKept(bool remove);
    void LetGo();
    void StartFlowing();
    void StopFlowing();
    CaptureEvent EventNow(CaptureEvent::Kind kind) const;
    void Post(const CaptureEvent& event);

    Options options_;
    std::unique_ptr<PageFetcher> ownFetcher_;
    std::unique_ptr<PlaylistResolver> resolver_;
    RecordingPlan plan_;
    enum class State { Stopped, Recording, Paused } state_ = State::Stopped;
    QString errorDetail_;

    // The connection.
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
    bool connectionWritten_ = false; // a frame of this connection is written
    bool afterDrop_ = false;         // the connection follows a dropped one
    QElapsedTimer connectedFor_;
    QElapsedTimer lostFor_;
    ReconnectBackoff backoff_;
    QTimer retry_;

    // The recording.
    std::optional<Part> part_;
    QByteArray buffer_; // written to the part's file at least once a second
    QTimer flush_;
    bool ended_ = false; // a full disk ended it
    bool kept_ = false;  // part_ is the recording kept after Stop
    qint64 recordedMs_ = 0;
    QElapsedTimer flowing_;
    BackgroundSave save_;
    bool saveFailed_ = false;
};
