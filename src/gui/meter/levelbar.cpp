#include "levelbar.h"

#include "core/meter/levelmeter.h"
#include "gui/pictures/colours.h"

#include <QPainter>

#include <cmath>

namespace {
// Levels from here up are where loud sound is set: the bar shows them in
// the warning colour.
constexpr double kLoudDecibels = -6;
constexpr int kHoldWidth = 2;
} // namespace

LevelBar::LevelBar(QWidget* parent)
    : QWidget(parent), decibels_(LevelMeter::kFloorDecibels),
      holdDecibels_(LevelMeter::kFloorDecibels) {
    // Every pixel is painted here: a new level repaints the bar alone, not
    // the window's background behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int LevelBar::Pixel(double decibels) const {
    return int(std::lround(LevelMeter::Position(decibels) * width()));
}

void LevelBar::ShowLevel(double decibels, double holdDecibels) {
    decibels_ = decibels;
    holdDecibels_ = holdDecibels;
    const int fill = Pixel(decibels);
    const int hold = holdDecibels > LevelMeter::kFloorDecibels ? Pixel(holdDecibels) : -1;
    if (off_ || fill != paintedFill_ || hold != paintedHold_) {
        off_ = false;
        paintedFill_ = fill;
        paintedHold_ = hold;
        update();
    }
    Describe();
}

void LevelBar::ShowOff(const QString& word) {
    off_ = true;
    word_ = word;
    decibels_ = holdDecibels_ = LevelMeter::kFloorDecibels;
    paintedFill_ = paintedHold_ = -1;
    describedDecibels_ = 1;
    setAccessibleDescription(word);
    update();
}

// For screen readers, in whole dB, changed only when that number changes.
void LevelBar::Describe() {
    const int whole = int(std::lround(decibels_));
    if (whole == describedDecibels_)
        return;
    describedDecibels_ = whole;
    setAccessibleDescription(decibels_ <= LevelMeter::kFloorDecibels
                                 ? QStringLiteral("silent")
                                 : QStringLiteral("%1 dBFS").arg(whole));
}

void LevelBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    if (off_) {
        painter.fillRect(all, kStoppedColour);
        painter.setPen(kPanelColour);
        painter.setFont(font());
        painter.drawText(all, Qt::AlignCenter, word_);
        return;
    }
    painter.fillRect(all, kPanelColour);
    // Ticks at the scale's levels, on the empty part of the bar.
    painter.setPen(kPanelColour.darker(130));
    for (int mark : LevelMeter::kScaleMarks) {
        const int x = Pixel(mark);
        if (x > 0 && x < width() - 1)
            painter.drawLine(x, 0, x, height() - 1);
    }
    const int fill = Pixel(decibels_);
    const int loud = Pixel(kLoudDecibels);
    painter.fillRect(QRect(0, 0, std::min(fill, loud), height()), kLitColour);
    if (fill > loud)
        painter.fillRect(QRect(loud, 0, fill - loud, height()), kPausedColour);
    if (holdDecibels_ > LevelMeter::kFloorDecibels) {
        const int hold = std::clamp(Pixel(holdDecibels_) - kHoldWidth, 0, width() - kHoldWidth);
        painter.fillRect(QRect(hold, 0, kHoldWidth, height()), kLabelColour);
    }
}
