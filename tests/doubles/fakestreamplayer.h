#pragma once

#include "platform/streamplayer.h"

#include <QStringList>

#include <functional>

// A stream player that records the addresses it is asked to play.
class FakeStreamPlayer : public StreamPlayer {
  public:
    void Navigate(const QString& address) override {
        addresses.append(address);
        if (onNavigate)
            onNavigate();
    }

    QStringList addresses;
    std::function<void()> onNavigate;
};
