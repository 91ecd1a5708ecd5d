#pragma once

#include "core/meter/audiolevels.h"

#include <QObject>
#include <QString>

// Plays Internet streams and audio files to the default output, where the
// recorder can take them in through the output's monitor.
class StreamPlayer : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // Starts playing `address` (a stream, a playlist or a file) in place of
    // whatever plays now, and returns at once. An empty address plays
    // nothing: it stops what plays.
    virtual void Play(const QString& address) = 0;
    virtual void Stop() = 0;

  signals:
    // The signals arrive on the window thread, for the address last played.
    // What is tried now: the address itself (entry 0), or the entry of a
    // playlist, numbered from 1 of the `entries` to try.
    void connecting(const QString& candidate, int entry, int entries);
    void playing(const QString& address);
    void titleChanged(const QString& title);
    void stopped(const QString& address); // the end of a file or stream
    void failed(const QString& address, const QString& reason);
    // The peaks of what plays, a tenth of a second at a time.
    void levels(const AudioLevels& levels);
};
