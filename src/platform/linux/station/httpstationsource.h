#pragma once

#include "core/station/chunkeddecoder.h"
#include "core/station/icydemux.h"
#include "stationbytesource.h"

#include <QTimer>
#include <QUrl>

#include <memory>

class QTcpSocket;

// A station's stream over HTTP or HTTPS, with its ICY titles: one GET that
// asks for titles (Icy-MetaData: 1), answered by Icecast, SHOUTcast (also
// with its "ICY 200 OK") or any web server. Runs on the window thread's
// event loop on a socket of its own, without Qt's HTTP layer, which knows
// neither the ICY status line nor a body that never ends; connects directly,
// never through a proxy.
class HttpStationSource : public StationByteSource {
    Q_OBJECT

  public:
    explicit HttpStationSource(QObject* parent = nullptr);
    ~HttpStationSource() override;

    void Open(const QUrl& address) override;
    void Close() override;

  private:
    void Connect(const QUrl& address);
    void Connected();
    void ReadyRead();
    void Dropped();
    void TimedOut();
    // Reads the answer's head once it is whole; false when this connection
    // has ended or moved on (a redirect, an error).
    bool Head();
    void Body(QByteArray data);
    void Fail(const QString& reason);
    void Finish();

    QTcpSocket* socket_ = nullptr; // a child of this while connected
    QUrl address_;                 // the address this connection asked for
    int redirectsLeft_ = 0;
    QByteArray head_; // the answer's head while it comes
    bool inBody_ = false;
    qint64 bodyLeft_ = -1;                    // Content-Length still to come; -1: till the end
    std::unique_ptr<ChunkedDecoder> chunked_; // when the server sends chunks
    std::unique_ptr<IcyDemux> demux_;
    QString lastTitle_;
    bool hasTitle_ = false;
    QTimer silence_;
    quint64 generation_ = 0; // counts connections, to notice one replaced in a signal
};
