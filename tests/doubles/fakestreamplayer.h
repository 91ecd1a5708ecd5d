#pragma once

#include "platform/streamplayer.h"

#include <QStringList>

#include <functional>

// A stream player that records the addresses it is asked to play, and how
// often it is told to stop. With `plays`, every address plays at once.
class FakeStreamPlayer : public StreamPlayer {
  public:
    void Play(const QString& address) override {
        addresses.append(address);
        if (onPlay)
            onPlay();
        if (plays && !address.isEmpty())
            emit playing(address);
    }
    void Stop() override { ++stops; }

    QStringList addresses;
    int stops = 0;
    bool plays = false;
    std::function<void()> onPlay;
};
