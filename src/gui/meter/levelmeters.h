#pragma once

#include "core/meter/audiolevels.h"
#include "core/meter/levelmeter.h"

#include <QFont>
#include <QWidget>

#include <array>

class ClipLight;
class LevelBar;

// The level meters: a bar for each channel of the sound metered, a dBFS
// scale between the bars, a hold mark and a clip light for each channel;
// and a clearly-off look while there is nothing to meter. Its size is fixed,
// whether it meters one channel or two.
class LevelMeters : public QWidget {
    Q_OBJECT

  public:
    explicit LevelMeters(QWidget* parent = nullptr);

    // Nothing to meter: empty, dimmed bars with `word` across them. Clip
    // lights that are lit stay lit.
    void ShowOff(const QString& word);
    // Metering sound of one or two channels, from empty bars on.
    void ShowOn(int channels);
    // The levels of the sound that followed what was shown before.
    void Show(const AudioLevels& levels);
    // The sound stopped coming: the bars and marks empty, still on.
    void Clear();

    bool off() const { return off_; }

  signals:
    // A press on the bars or the scale; the clip lights take their own.
    void pressed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void PutOut(int channel);
    void Name();
    QRect BarArea(int channel) const;

    QFont scaleFont_;
    int captionWidth_;
    int barLength_;
    int thickness_;
    int bandHeight_; // the scale between the bars
    std::array<LevelMeter, AudioLevels::kMaxChannels> meters_;
    std::array<LevelBar*, AudioLevels::kMaxChannels> bars_;
    std::array<ClipLight*, AudioLevels::kMaxChannels> lights_;
    int channels_ = 2;
    bool off_ = true;
    qint64 soundMs_ = 0; // the sound metered so far: the meters' clock
};
