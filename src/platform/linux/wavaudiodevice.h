#pragma once

#include "audioformat.h"
#include "devicecommand.h"
#include "platform/commanddevice.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class PulseCapture;
class ScratchWavFile;

// The capture device on Linux: takes the command strings and records from the
// chosen source of the audio server, or its default source, into a scratch
// file, which save moves into place. One device is open at a time, under the
// alias it was opened with.
//
// A chosen source the server does not have makes "record capture" answer
// NoAudioServer, with ErrorDetail() "NAME: no such input": no sound can be had
// from the server, and the window already tells that answer to the user.
//
// A save across file systems copies the recording while the window's events
// go on being handled. A command sent meanwhile (from a click, a timer) is
// answered NotReady and changes nothing; the device must outlive the save.
//
// Sound is written on the audio thread as it arrives. When the disk is full
// the recording ends there, whole and saveable. When the audio server goes
// away the recording waits for it, trying again every second on the audio
// thread, and goes on into the same file once it is back: from the same
// source, or from the default source when the server no longer has the chosen
// one. Both are told to the window by events; "stop capture" afterwards
// answers None, since the sound up to then is kept.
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
    void SetEventObserver(std::function<void(const DeviceEvent&)> observer) override;
    qint64 FreeRecordingSpace() const override;
    QString ErrorDetail() const override;
    void SetInput(const QString& source) override;

    // The user's folder for unsaved recordings.
    static QString DefaultScratchFolder();

  private:
    enum class State { Stopped, Recording, Paused };

    DeviceError Handle(const DeviceCommand& command);
    DeviceError Open(const DeviceCommand& command);
    DeviceError SetFormat(const DeviceCommand& command);
    DeviceError Record();
    bool MissingInput() const;
    DeviceError Pause();
    DeviceError StopCapture();
    DeviceError Save(const QString& path);
    void Close();
    void Discard();
    // Audio thread: the sound that arrives, and what the server does.
    void TakeSound(const void* data, qint64 bytes);
    void ServerLost(const QString& reason);
    void ServerBack(qint64 gapMs);
    // An event of `kind` with the sound recorded so far.
    DeviceEvent EventNow(DeviceEvent::Kind kind) const;
    // Any thread: hands the event to the window thread.
    void Post(const DeviceEvent& event);
    void Deliver(const DeviceEvent& event);

    Options options_;
    QString alias_;    // empty while no device is open
    QByteArray input_; // the source the next recording takes; empty: the default
    AudioFormat format_;
    State state_ = State::Stopped;
    std::unique_ptr<ScratchWavFile> scratch_;
    std::unique_ptr<PulseCapture> capture_;
    std::function<void(int percent)> progressObserver_;
    std::function<void(const DeviceEvent&)> eventObserver_;
    // Events that came while a save ran the event loop inside Send().
    QList<DeviceEvent> heldEvents_;
    // Tells queued events whether the device is still there; read and written
    // on the window thread only.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QString detail_;      // why the command being handled is refused
    QString errorDetail_; // why the last refused command was
    bool saving_ = false;
};
