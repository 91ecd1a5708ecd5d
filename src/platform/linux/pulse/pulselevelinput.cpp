#include "pulselevelinput.h"

#include "pulserecordstream.h"
#include "pulsesources.h"

#include <QMetaObject>
#include <QtDebug>

namespace {
// 16-bit, so that the quiet end of the scale shows: 8-bit sound has nothing
// between silence and -42 dB.
const AudioFormat kMeterFormat{11025, 2, 16};
// About 23 ms of sound a wake-up, as often as a recording's own stream.
constexpr int kFragmentBytes = 1024;
} // namespace

PulseLevelInput::PulseLevelInput(const QByteArray& server, QObject* parent)
    : LevelInput(parent), server_(server),
      handover_(this, [this](const AudioLevels& measured) { emit levels(measured); }) {
}

PulseLevelInput::~PulseLevelInput() {
    Close();
}

QList<LevelInput::Device> PulseLevelInput::Devices() {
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

bool PulseLevelInput::Open(int id) {
    Close();
    QByteArray source;
    if (id != kDefaultDevice) {
        if (id < 0 || id >= sourceNames_.size())
            return false;
        source = sourceNames_[id];
    }
    const quint64 generation = ++generation_;
    handover_.Start(kMeterFormat);
    stream_ = std::make_unique<PulseRecordStream>(
        server_, kMeterFormat,
        [this](const void* data, qint64 bytes) { handover_.Add(data, bytes); }, source,
        kFragmentBytes);
    // A server that goes away once the input is open is told to the window;
    // the stream would try it again, but the window closes the input.
    stream_->SetRecovery({[this, generation](const QString&) {
                              QMetaObject::invokeMethod(
                                  this, [this, generation] { Lost(generation); },
                                  Qt::QueuedConnection);
                          },
                          {}});
    QString reason;
    if (!stream_->Start(&reason)) {
        qWarning("Cannot open the input for the meters: %s", qPrintable(reason));
        stream_.reset();
        return false;
    }
    return true;
}

void PulseLevelInput::Reset() {
    ++generation_;
    stream_.reset();
    handover_.Start(kMeterFormat); // drops the levels on their way
}

void PulseLevelInput::Close() {
    Reset();
}

void PulseLevelInput::Lost(quint64 generation) {
    if (generation == generation_)
        emit failed();
}
