#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The notice shown while a recording is being saved.
class SavingNotice : public QWidget {
    Q_OBJECT

  public:
    explicit SavingNotice(QWidget* parent = nullptr);

    // How much of a long save is done, shown from its first report on.
    void ShowProgress(int percent);
    // Back to the plain notice for the next save.
    void HideProgress();

    QLabel* message;
    QProgressBar* progress;
};
