#pragma once

#include "core/station/hlsplaylist.h"
#include "core/station/tsaudio.h"
#include "stationbytesource.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// A station that streams over HLS: its playlist, then the segments it names
// in order, fetched one at a time and joined into one stream of their codec.
// Segments in MPEG-TS give their audio elementary stream (ADTS AAC or MPEG
// audio); packed audio segments give their audio without the timestamp tag
// before it. A live playlist is fetched again every target duration; no
// segment comes twice, and none is left out unless the station dropped it.
class HlsStationSource : public StationByteSource {
    Q_OBJECT

  public:
    explicit HlsStationSource(QObject* parent = nullptr);
    ~HlsStationSource() override;

    void Open(const QUrl& address) override;
    void Close() override;

  private:
    enum class Fetching { Nothing, Playlist, Segment };

    void Fetch(const QUrl& address, Fetching what);
    void Fetched();
    void PlaylistCame(const QByteArray& content);
    void SegmentCame(const QByteArray& content);
    void SegmentMissing(const QString& reason);
    void Next();
    void Deliver(const QByteArray& audio, TsAudio::Codec codec);
    void Fail(const QString& reason);

    QNetworkAccessManager* network_; // a child of this
    QNetworkReply* reply_ = nullptr;
    Fetching fetching_ = Fetching::Nothing;
    QUrl playlist_; // the media playlist, once a master playlist named it
    bool variantChosen_ = false;
    bool live_ = false;
    bool refreshDue_ = false;
    QTimer refresh_;
    QElapsedTimer grown_; // since the live playlist last named a new segment
    QList<HlsPlaylist::Segment> queue_;
    qint64 nextSequence_ = -1; // the first segment not yet taken; -1: none yet
    int missingInARow_ = 0;
    TsAudio ts_;
    bool answered_ = false;
    quint64 generation_ = 0; // counts Open and Close, to notice them in a signal
};
