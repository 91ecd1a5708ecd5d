#pragma once

#include "levelhandover.h"
#include "platform/levelinput.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <memory>

class PulseRecordStream;

// The level input on the audio server: every source is a device, monitors of
// the outputs included (they are how the computer's own sound is metered).
// The server converts any source to 16-bit stereo at 11025 Hz, which is
// measured on the audio thread as it arrives.
class PulseLevelInput : public LevelInput {
    Q_OBJECT

  public:
    // `server` empty: the server that libpulse finds by itself.
    explicit PulseLevelInput(const QByteArray& server = {}, QObject* parent = nullptr);
    ~PulseLevelInput() override;

    QList<Device> Devices() override;
    bool Open(int id) override;
    void Reset() override;
    void Close() override;

  private:
    void Lost(quint64 generation);

    QByteArray server_;
    QList<QByteArray> sourceNames_; // by device id, from the last listing
    std::unique_ptr<PulseRecordStream> stream_;
    LevelHandover handover_;
    std::atomic<quint64> generation_ = 0; // of the opening; a loss of an earlier one is dropped
};
