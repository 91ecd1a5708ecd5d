#pragma once

#include "platform/waveinput.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <memory>
#include <mutex>

class PulseCapture;

// The wave input on the audio server: every source is a device, monitors of
// the outputs included (they are how the computer's own sound is metered).
// The server converts any source to 8-bit stereo at 11025 Hz.
class PulseWaveInput : public WaveInput {
    Q_OBJECT

  public:
    // `server` empty: the server that libpulse finds by itself.
    explicit PulseWaveInput(const QByteArray& server = {}, QObject* parent = nullptr);
    ~PulseWaveInput() override;

    QList<Device> Devices() override;
    bool Open(int id) override;
    void Reset() override;
    void Close() override;

  private:
    void Deliver(quint64 generation, const QByteArray& buffer);

    QByteArray server_;
    QList<QByteArray> sourceNames_; // by device id, from the last listing
    std::unique_ptr<PulseCapture> capture_;
    QByteArray pending_; // audio thread only
    std::atomic<quint64> generation_ = 0;
};
