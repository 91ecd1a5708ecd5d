#pragma once

#include "stationconnection.h"
#include "stationpartwriter.h"

#include "core/recording/recordingplan.h"
#include "platform/linux/scratch/scratchfilecapture.h"

#include <QElapsedTimer>

#include <memory>

class PageFetcher;

// Records a station as it broadcasts: its own bytes, never decoded, into
// files of the stream's own format (.mp3, .aac, .ogg, .opus), one per title
// when the station sends titles. The connection (StationConnection) brings
// the stream in whole frames and says where parts begin; the part writer
// (StationPartWriter) writes each to a locked scratch file as the bytes
// arrive, on the window thread.
//
// Each part is reported: PartStarted when its first frame is written (again
// when it learns its name), PartEnded when the next one begins. The first
// part, the last, and those either side of a dropped connection miss their
// start or end and are named so. MP3 and AAC parts begin with an ID3v2 tag;
// Ogg parts carry the stream's own comments.
//
// A dropped connection is tried again after a wait that grows while it
// keeps failing; the recording goes on in a new part. RecordedMs counts
// the time on a monotonic clock while bytes flow and the recording is not
// paused: the stream is never decoded to learn its length.
class StationCapture : public ScratchFileCapture {
    Q_OBJECT

  public:
    using Transport = StationConnection::Transport;
    using SourceFactory = StationConnection::SourceFactory;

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
    qint64 RecordedMs() const override;

  protected:
    QString StopAndKeep() override;
    bool HasKept() const override;
    bool FinishKept(int* error) override;
    void ReleaseKept() override;
    void DeleteKept() override;

  private:
    QString StationName() const;
    // What the connection brings.
    void NewPart(bool missesStart);
    void Named();
    void Take(const FrameScanner::Piece& piece);
    void Dropped();
    void Lost(const QString& reason, qint64 retryMs);
    void Write(const char* data, qint64 size);
    void WriteFailed(int error);
    void StartFlowing();
    void StopFlowing();
    void Post(const CaptureEvent& event);

    std::unique_ptr<PageFetcher> ownFetcher_;
    RecordingPlan plan_;
    enum class State { Stopped, Recording, Paused } state_ = State::Stopped;
    QElapsedTimer lostFor_; // since the connection was lost
    StationPartWriter writer_;
    bool ended_ = false; // a full disk ended it
    bool kept_ = false;  // the writer's part is the recording kept after Stop
    qint64 recordedMs_ = 0;
    QElapsedTimer flowing_;
    // Last, so that it goes first, while what it reports to is still there.
    std::unique_ptr<StationConnection> connection_;
};
