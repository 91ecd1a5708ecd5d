/*
 * Captures sound from the audio server for the level meters, always converted to 8-bit stereo at
 * 11025 Hz. Devices() lists the server's sources and keeps their names by index, so a non-default
 * id given to Open() refers to the latest listing. Open() starts a PulseCapture whose sink cuts
 * the incoming bytes into fixed-size buffers and queues each to this object's thread. There
 * Deliver() emits a buffer only if its generation is still current; Reset() and Close() raise the
 * generation and drop the capture.
 */
#include "pulsewaveinput.h"

#include "pulsecapture.h"
#include "pulsesources.h"

#include <QMetaObject>
#include <QtDebug>

namespace {
const AudioFormat kMeterFormat{11025, 2, 8};
}

PulseWaveInput::PulseWaveInput(const QByteArray& server, QObject* parent)
    : WaveInput(parent), server_(server) {
}

PulseWaveInput::~PulseWaveInput() {
    Close();
}

QList<WaveInput::Device> PulseWaveInput::Devices() {
    const QList<PulseSource> sources = ListPulseSources(server_);
    sourceNames_.clear();
    QList<Device> devices;
    for (const PulseSource& source : sources) {
        devices.append({static_cast<int>(sourceNames_.size()), source.description, true,
                        QString::fromUtf8(source.name), source.monitor});
        sourceNames_.append(source.name);
    }
    return devices;
}

bool PulseWaveInput::Open(int id) {
    Close();
    QByteArray source;
    if (id != kDefaultDevice) {
        // An id outside the last listing is refused before any capture starts: after a listing of
        // three sources, only ids 0 to 2 pass.
        if (id < 0 || id >= sourceNames_.size())
            return false;
        source = sourceNames_[id];
    }
    const quint64 generation = ++generation_;
    pending_.clear();
    // Cuts what the server delivers into exact buffers, handed to the window
    // thread; buffers of an earlier opening are dropped there.
    auto sink = [this, generation](const void* data, qint64 bytes) {
        pending_.append(static_cast<const char*>(data), bytes);
        // Bytes short of a whole buffer stay in pending_ until the next delivery tops them up.
        while (pending_.size() >= kBufferBytes) {
            const QByteArray buffer = pending_.left(kBufferBytes);
            pending_.remove(0, kBufferBytes);
            QMetaObject::invokeMethod(
                this, [this, generation, buffer] { Deliver(generation, buffer); },
                Qt::QueuedConnection);
        }
    };
    capture_ = std::make_unique<PulseCapture>(server_, kMeterFormat, std::move(sink), source,
                                              kBufferBytes);
    QString reason;
    if (!capture_->Start(&reason)) {
        qWarning("Cannot open the input for the meters: %s", qPrintable(reason));
        capture_.reset();
        return false;
    }
    return true;
}

void PulseWaveInput::Reset() {
    ++generation_;
    capture_.reset();
}

void PulseWaveInput::Close() {
    Reset();
}

void PulseWaveInput::Deliver(quint64 generation, const QByteArray& buffer) {
    if (generation == generation_)
        emit bufferReady(buffer);
}
