#pragma once

#include <QAbstractButton>

// A channel's clip light: lit once the sound reached full scale, and lit it
// stays until it is clicked, so a clip during a long recording is seen.
class ClipLight : public QAbstractButton {
    Q_OBJECT

  public:
    explicit ClipLight(QWidget* parent = nullptr);

    void SetLit(bool lit);
    bool lit() const { return lit_; }
    // Dimmed with the meters while they are off; a lit light stays bright.
    void SetDimmed(bool dimmed);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool lit_ = false;
    bool dimmed_ = false;
};
