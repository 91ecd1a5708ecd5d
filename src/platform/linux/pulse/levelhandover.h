#pragma once

#include "core/meter/audiolevels.h"
#include "core/meter/peakgauge.h"
#include "core/recording/audioformat.h"

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <mutex>

class QObject;

// Measures sound on the audio thread and hands its levels to the thread of
// a receiver: one hand-over for every 100 ms of sound or more, never two
// within 60 ms, and never more than one on its way, so a window that falls
// behind gets the levels it missed merged into the next one, not a queue.
// The receiver owns the hand-over: what is on its way when it goes is dropped.
class LevelHandover {
  public:
    using Deliver = std::function<void(const AudioLevels&)>;

    LevelHandover(QObject* receiver, Deliver deliver);

    // While no sound comes: the sound from now on is in `format`; levels of
    // earlier sound that are still on their way are dropped.
    void Start(const AudioFormat& format);
    // Audio thread.
    void Add(const void* data, qint64 bytes);

  private:
    void Hand(quint64 generation);

    QObject* receiver_;
    Deliver deliver_;
    // Audio thread.
    PeakGauge gauge_;
    std::chrono::steady_clock::time_point lastHanded_;
    // Guarded by the mutex.
    std::mutex mutex_;
    AudioLevels waiting_;
    bool onItsWay_ = false;
    quint64 generation_ = 0;
};
