#pragma once

#include <QString>
#include <QWidget>

// One channel's bar of the level meters: filled to the level, a mark at the
// held level, ticks where the scale names a level; dimmed and empty with a
// word across it while there is nothing to meter. Presses go to the parent.
class LevelBar : public QWidget {
    Q_OBJECT

  public:
    explicit LevelBar(QWidget* parent = nullptr);

    // Levels in dBFS; LevelMeter::kFloorDecibels is empty, and no mark.
    // Whether the bar looks different now: it is for the caller to paint it.
    bool ShowLevel(double decibels, double holdDecibels);
    void ShowOff(const QString& word);

    // What the bar shows.
    bool off() const { return off_; }
    const QString& word() const { return word_; }
    double decibels() const { return decibels_; }
    double holdDecibels() const { return holdDecibels_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int Pixel(double decibels) const;

    bool off_ = true;
    QString word_;
    double decibels_;
    double holdDecibels_;
    // What was painted last, in pixels: a level that moves less than a pixel
    // costs no painting.
    int paintedFill_ = -1;
    int paintedHold_ = -1;
};
