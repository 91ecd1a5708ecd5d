#pragma once

#include "core/meter/audiolevels.h"
#include "core/streams/playfault.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstBus GstBus;
typedef struct _GstStructure GstStructure;

// One GStreamer playbin, audio only, to the default output: plays one address
// it is given (a stream or a file, never a playlist of ours) and says how it
// goes. GStreamer must be set up before the first Play. Nothing on the window
// thread waits: the pipeline connects on its own threads, and a released one
// is shut down on a thread of its own. The signals come on the window
// thread, for the address last given only.
//
// What a network address leads to stays on the network: a source element
// that would open a local file, device or port for it (an HLS list naming
// file: segments) is refused, and the address fails.
class PlaybinPlayer : public QObject {
    Q_OBJECT

  public:
    explicit PlaybinPlayer(QObject* parent = nullptr);
    ~PlaybinPlayer() override;

    // Plays `address` (a URI or a local path) in place of what plays now.
    void Play(const QString& address);
    void Release();

  signals:
    void playing();
    void titleChanged(const QString& title);
    void ended(); // the end of the file or stream
    // A web server answered, after the redirects the source followed.
    void answered(int status, const QByteArray& contentType);
    void failed(const QString& reason, PlayFault fault);
    // The peaks of what plays, every kLevelInterval.
    void levels(const AudioLevels& levels);

  private:
    void Handle(quint64 generation, GstMessage* message);
    void HandleError(GstMessage* message);
    void HandleHttpHeaders(const GstStructure* headers);
    void HandleLevel(const GstStructure* level);
    static int OnBusMessage(GstBus* bus, GstMessage* message, void* self);

    quint64 generation_ = 0; // late messages of a released pipeline are ignored
    GstElement* pipeline_ = nullptr;
    bool redirectLoop_ = false; // the source gave up following redirects
    QString missingPlugin_;
    QThreadPool teardown_;
};
