#pragma once

#include <QWidget>

class QLabel;

// The notice shown while a recording is being saved.
class Form6 : public QWidget {
    Q_OBJECT

  public:
    explicit Form6(QWidget* parent = nullptr);

    QLabel* Label1;
};
