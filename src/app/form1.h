#pragma once

#include "platform/platform.h"

#include <QWidget>

// The main window, the owner of the program's state for the whole run.
class Form1 : public QWidget {
    Q_OBJECT

  public:
    explicit Form1(Platform platform, QWidget* parent = nullptr);

  private:
    Platform platform_;
};
