#include "levelhandover.h"

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace {
// Ten readings a second: a bar the eye follows smoothly enough, for less
// than a tenth of the CPU that recording takes; fourteen a second cost about
// 16 %, twenty about 21 %.
constexpr qint64 kSoundPerHandOverMs = 100;
// Sound that arrives in bursts is not handed over faster than this.
constexpr std::chrono::milliseconds kShortestGap{60};
} // namespace

LevelHandover::LevelHandover(QObject* receiver, Deliver deliver)
    : receiver_(receiver), deliver_(std::move(deliver)) {
}

void LevelHandover::Start(const AudioFormat& format) {
    gauge_ = PeakGauge(format);
    lastHanded_ = {};
    const std::lock_guard lock(mutex_);
    ++generation_;
    waiting_ = {};
    onItsWay_ = false;
}

void LevelHandover::Add(const void* data, qint64 bytes) {
    gauge_.Add(data, bytes);
    if (gauge_.ms() < kSoundPerHandOverMs)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastHanded_ < kShortestGap)
        return;
    lastHanded_ = now;
    const AudioLevels levels = gauge_.Take();
    const std::lock_guard lock(mutex_);
    waiting_.Merge(levels);
    if (std::exchange(onItsWay_, true))
        return; // it joins the levels on their way
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        receiver_, [this, generation] { Hand(generation); }, Qt::QueuedConnection);
}

void LevelHandover::Hand(quint64 generation) {
    AudioLevels levels;
    {
        const std::lock_guard lock(mutex_);
        if (generation != generation_)
            return;
        levels = std::exchange(waiting_, {});
        onItsWay_ = false;
    }
    deliver_(levels);
}
