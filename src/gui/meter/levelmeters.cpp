/*
 * Lays out a LevelBar and a ClipLight per channel in two rows, with the dB scale's numbers and
 * ticks painted in the band between them, beside L and R captions. Each channel has a LevelMeter.
 * Show adds each reading's milliseconds to soundMs_, gives the meter the peak, the clip flag and
 * that running time, and repaints a bar only when its pixels change. ShowOff empties and dims
 * everything; ShowOn sets the channel count and hides the second row for mono. A left press that
 * reaches this widget emits pressed.
 */
#include "levelmeters.h"

#include "cliplight.h"
#include "gui/pictures/colours.h"
#include "gui/pictures/named.h"
#include "levelbar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
// The bar's length and the scale's type, beside the window's own type: the
// numbers fit between each other at every size.
constexpr int kBarLength = 200;
constexpr double kScaleType = 0.85;
constexpr int kGap = 4;
constexpr int kTick = 2;
// The levels most worth a number come first; a number that would touch one
// already placed is left out.
constexpr std::array<int, 7> kLabelOrder{0, -60, -20, -10, -6, -3, -40};

// Negative levels get the typographic minus sign, so -20 reads as "−20"; zero has no sign.
QString Label(int decibels) {
    return decibels < 0 ? QStringLiteral("\u2212%1").arg(-decibels) : QStringLiteral("0");
}
} // namespace

LevelMeters::LevelMeters(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Level meters"));
    scaleFont_ = font();
    scaleFont_.setPointSizeF(scaleFont_.pointSizeF() * kScaleType);
    const QFontMetrics metrics(scaleFont_);
    // Room for a one-letter caption, measured on R, plus a gap before the bar.
    captionWidth_ = metrics.horizontalAdvance(QLatin1Char('R')) + kGap;
    barLength_ = kBarLength;
    // Bars are as thick as the scale font is high, and at least ten pixels, so the off word fits
    // across them.
    thickness_ = std::max(10, metrics.height());
    bandHeight_ = kTick + metrics.height() + kTick;

    const char* barNames[] = {"leftMeter", "rightMeter"};
    const char* lightNames[] = {"leftClipLight", "rightClipLight"};
    const QString barTips[] = {
        QStringLiteral("Left channel volume meter. Click to toggle meter on/off."),
        QStringLiteral("Right channel volume meter. Click to toggle meter on/off.")};
    for (int channel = 0; channel < AudioLevels::kMaxChannels; ++channel) {
        bars_[channel] = Named(new LevelBar(this), barNames[channel]);
        bars_[channel]->setFont(scaleFont_);
        bars_[channel]->setToolTip(barTips[channel]);
        // Rows step by thickness plus band. With a 13-pixel font height, the thickness is 13 and
        // the band 17, so the right bar starts at y 30 and the widget is 43 high.
        bars_[channel]->setGeometry(BarArea(channel));
        lights_[channel] = Named(new ClipLight(this), lightNames[channel]);
        lights_[channel]->setGeometry(BarArea(channel).right() + 1 + kGap, BarArea(channel).y(),
                                      thickness_, thickness_);
        connect(lights_[channel], &ClipLight::clicked, this, [this, channel] { PutOut(channel); });
    }
    // A margin on the right keeps the clip lights clear of what follows.
    setFixedSize(captionWidth_ + barLength_ + kGap + thickness_ + kGap,
                 2 * thickness_ + bandHeight_);
    Name();
    ShowOff(QStringLiteral("off"));
}

QRect LevelMeters::BarArea(int channel) const {
    return {captionWidth_, channel * (thickness_ + bandHeight_), barLength_, thickness_};
}

void LevelMeters::Name() {
    const bool mono = channels_ == 1;
    bars_[0]->setAccessibleName(mono ? QStringLiteral("Level")
                                     : QStringLiteral("Left channel level"));
    lights_[0]->setAccessibleName(mono ? QStringLiteral("Clip light")
                                       : QStringLiteral("Left channel clip light"));
    bars_[1]->setAccessibleName(QStringLiteral("Right channel level"));
    lights_[1]->setAccessibleName(QStringLiteral("Right channel clip light"));
    // One channel takes the upper bar; the lower one is left out.
    bars_[1]->setVisible(!mono);
    lights_[1]->setVisible(!mono);
}

void LevelMeters::ShowOff(const QString& word) {
    off_ = true;
    for (int channel = 0; channel < AudioLevels::kMaxChannels; ++channel) {
        meters_[channel].Clear();
        bars_[channel]->ShowOff(word);
        lights_[channel]->SetDimmed(true);
    }
    update(); // the dimmed scale
}

void LevelMeters::ShowOn(int channels) {
    off_ = false;
    channels_ = std::clamp(channels, 1, AudioLevels::kMaxChannels);
    Name();
    for (int channel = 0; channel < AudioLevels::kMaxChannels; ++channel)
        lights_[channel]->SetDimmed(false);
    // This needs off_ already false. An off bar always reports a change, so ShowLevel takes it out
    // of its off state and it is repainted empty.
    Clear();
    update();
}

void LevelMeters::Clear() {
    for (int channel = 0; channel < AudioLevels::kMaxChannels; ++channel) {
        meters_[channel].Clear();
        if (!off_ &&
            bars_[channel]->ShowLevel(LevelMeter::kFloorDecibels, LevelMeter::kFloorDecibels))
            bars_[channel]->update();
    }
}

void LevelMeters::Show(const AudioLevels& levels) {
    if (off_)
        return;
    soundMs_ += levels.ms;
    // Only channels both reported and shown are metered: stereo levels on a mono display feed the
    // upper bar alone.
    for (int channel = 0; channel < std::min(levels.channels, channels_); ++channel) {
        LevelMeter& meter = meters_[channel];
        meter.Show(levels.peaks[channel], levels.clipped[channel], soundMs_);
        // Painted at once: a later paint would cost the event loop another turn.
        if (bars_[channel]->ShowLevel(meter.decibels(), meter.holdDecibels()))
            bars_[channel]->repaint();
        lights_[channel]->SetLit(meter.clipped());
    }
}

void LevelMeters::PutOut(int channel) {
    // The meter's clip must be reset too, or the next Show would light the lamp again from
    // meter.clipped().
    meters_[channel].ResetClip();
    lights_[channel]->SetLit(false);
}

void LevelMeters::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit pressed();
}

// The channels' captions, and the scale between the bars with its ticks.
void LevelMeters::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(scaleFont_);
    QColor ink = kLabelColour;
    if (off_)
        ink.setAlpha(110);
    painter.setPen(ink);
    if (channels_ == 2) {
        painter.drawText(QRect(0, BarArea(0).y(), captionWidth_, thickness_), Qt::AlignCenter,
                         QStringLiteral("L"));
        painter.drawText(QRect(0, BarArea(1).y(), captionWidth_, thickness_), Qt::AlignCenter,
                         QStringLiteral("R"));
    }
    const QFontMetrics metrics(scaleFont_);
    const int top = thickness_;
    // The scale band runs from the first bar's lower edge to the row just above the second bar.
    const int bottom = thickness_ + bandHeight_ - 1;
    QList<QRect> placed;
    for (int mark : kLabelOrder) {
        const int x = captionWidth_ + int(std::lround(LevelMeter::Position(mark) * barLength_));
        const QString text = Label(mark);
        const int width = metrics.horizontalAdvance(text);
        // Each number is centred on its level but pushed inside the bar's span, so a number at
        // either end does not run past it.
        const int left =
            std::clamp(x - width / 2, captionWidth_, captionWidth_ + barLength_ - width);
        const QRect label(left, top + kTick, width, metrics.height());
        // A number must stay at least kGap/2 pixels clear of each one already placed; when numbers
        // crowd, the later entries of kLabelOrder are the ones dropped.
        if (std::any_of(placed.begin(), placed.end(), [&](const QRect& other) {
                return other.adjusted(-kGap / 2, 0, kGap / 2, 0).intersects(label);
            }))
            continue;
        placed << label;
        painter.drawText(label, Qt::AlignCenter, text);
        // A mark at the bar's very end would fall one pixel past it, so its tick moves onto the
        // last column.
        const int tick = std::min(x, captionWidth_ + barLength_ - 1);
        painter.drawLine(tick, top, tick, top + kTick - 1);
        if (channels_ == 2)
            painter.drawLine(tick, bottom - kTick + 1, tick, bottom);
    }
}
