#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

// The sound card inputs as the level meters read them: 8-bit stereo PCM at
// 11025 frames per second, delivered in buffers of exactly 512 bytes.
class WaveInput : public QObject {
    Q_OBJECT

  public:
    static constexpr int kBufferBytes = 512;
    static constexpr int kDefaultDevice = -1;

    struct Device {
        int id;
        QString name;     // what the user sees, "Monitor of ..." for a monitor
        bool meterFormat; // can deliver 8-bit stereo at 11025 Hz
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
    // delivering buffers; false when it cannot be opened.
    virtual bool Open(int id) = 0;
    // Ends the delivery at once: no buffer arrives after Reset or Close.
    virtual void Reset() = 0;
    virtual void Close() = 0;

  signals:
    // On the window thread.
    void bufferReady(const QByteArray& buffer);
};
