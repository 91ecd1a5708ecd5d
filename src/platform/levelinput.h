#pragma once

#include "core/meter/audiolevels.h"

#include <QList>
#include <QObject>
#include <QString>

// The sound card inputs as the level meters read them while nothing is
// recorded: the levels of an input in stereo, ten times a second.
class LevelInput : public QObject {
    Q_OBJECT

  public:
    static constexpr int kDefaultDevice = -1;

    struct Device {
        int id;
        QString name;     // what the user sees, "Monitor of ..." for a monitor
        bool meterFormat; // can be metered
        // The audio server's own name for the input: unlike `id`, it stays the
        // same when the server restarts, so a settings file can keep it.
        // Initialized so that a list of devices may leave these two out.
        QString source = {};
        bool monitor = false; // what an output plays, not a microphone or line in
    };

    using QObject::QObject;

    // The input devices in the order of their identifiers.
    virtual QList<Device> Devices() = 0;
    // Opens device `id` (kDefaultDevice: the default input) and starts
    // measuring it; false when it cannot be opened. The first levels may take
    // a while: an input that is idle may wake slowly.
    virtual bool Open(int id) = 0;
    // Ends the measuring at once: no levels arrive after Reset or Close.
    virtual void Reset() = 0;
    virtual void Close() = 0;

  signals:
    // On the window thread.
    void levels(const AudioLevels& levels);
    // The open input stopped working: the audio server went away.
    void failed();
};
