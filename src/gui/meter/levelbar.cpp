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
const QColor kTickColour = kPanelColour.darker(130);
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

bool LevelBar::ShowLevel(double decibels, double holdDecibels) {
    decibels_ = decibels;
    holdDecibels_ = holdDecibels;
    const int fill = Pixel(decibels);
    const int hold = holdDecibels > LevelMeter::kFloorDecibels ? Pixel(holdDecibels) : -1;
    if (!off_ && fill == paintedFill_ && hold == paintedHold_)
        return false;
    if (off_)
        setAccessibleDescription({});
    off_ = false;
    paintedFill_ = fill;
    paintedHold_ = hold;
    return true;
}

void LevelBar::ShowOff(const QString& word) {
    off_ = true;
    word_ = word;
    decibels_ = holdDecibels_ = LevelMeter::kFloorDecibels;
    paintedFill_ = paintedHold_ = -1;
    setAccessibleDescription(word);
    update();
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
    for (int mark : LevelMeter::kScaleMarks) {
        const int x = Pixel(mark);
        if (x > 0 && x < width() - 1)
            painter.fillRect(QRect(x, 0, 1, height()), kTickColour);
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
