#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The notice shown while a recording is being saved.
class Form6 : public QWidget {
    Q_OBJECT

  public:
    explicit Form6(QWidget* parent = nullptr);

    // How much of a long save is done, shown from its first report on.
    void ShowProgress(int percent);
    // Back to the plain notice for the next save.
    void HideProgress();

    QLabel* Label1;
    QProgressBar* progress;
};
