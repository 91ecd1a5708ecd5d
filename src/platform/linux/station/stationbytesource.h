#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

// Where a station recording's bytes come from: one connection to one stream
// address (never a playlist of ours), opened and closed on the window
// thread, reporting by signals on it. The bytes are the stream's own, as the
// server sent them, with nothing of the transport left in them; titles come
// apart from them, at the place in the bytes where they apply.
class StationByteSource : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // Connects to `address` in place of any connection before.
    virtual void Open(const QUrl& address) = 0;
    // Ends the connection; nothing more is reported for it.
    virtual void Close() = 0;

  signals:
    // The server answered with a stream: its Content-Type and the station's
    // name when it gives one (icy-name), before the first bytes.
    void answered(int status, const QByteArray& contentType, const QString& stationName);
    // The stream's next bytes.
    void bytes(const QByteArray& data);
    // A title that applies from `offset`: the count of stream bytes delivered
    // before it (as "Artist - Title" when the station sends it that way).
    void title(qint64 offset, const QString& title);
    // The connection failed or dropped, in plain words; or the stream ended.
    void failed(const QString& reason);
    void ended();
};
