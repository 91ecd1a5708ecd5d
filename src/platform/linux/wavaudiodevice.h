#pragma once

#include "audioformat.h"
#include "devicecommand.h"
#include "platform/commanddevice.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class PulseCapture;
class ScratchWavFile;

// The capture device on Linux: takes the command strings and records from the
// audio server's default source into a scratch file, which save moves into
// place. One device is open at a time, under the alias it was opened with.
//
// A save across file systems copies the recording while the window's events
// go on being handled. A command sent meanwhile (from a click, a timer) is
// answered NotReady and changes nothing; the device must outlive the save.
class WaveAudioDevice : public CommandDevice {
  public:
    struct Options {
        // Where unsaved recordings are kept while they are made; empty: the
        // user's data folder, so a later start can find what a crash left.
        QString scratchFolder;
        // Empty: the audio server that libpulse finds by itself.
        QByteArray server;
    };

    WaveAudioDevice();
    explicit WaveAudioDevice(Options options);
    ~WaveAudioDevice() override;

    DeviceError Send(const QString& command) override;
    void SetProgressObserver(std::function<void(int percent)> observer) override;

    // The user's folder for unsaved recordings.
    static QString DefaultScratchFolder();

  private:
    enum class State { Stopped, Recording, Paused };

    DeviceError Open(const DeviceCommand& command);
    DeviceError SetFormat(const DeviceCommand& command);
    DeviceError Record();
    DeviceError Pause();
    DeviceError StopCapture();
    DeviceError Save(const QString& path);
    void Close();
    void Discard();

    Options options_;
    QString alias_; // empty while no device is open
    AudioFormat format_;
    State state_ = State::Stopped;
    std::unique_ptr<ScratchWavFile> scratch_;
    std::unique_ptr<PulseCapture> capture_;
    std::function<void(int percent)> progressObserver_;
    bool saving_ = false;
};
