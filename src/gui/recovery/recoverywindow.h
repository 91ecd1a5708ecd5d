#pragma once

#include "core/recording/unsavedrecordings.h"

#include <QWidget>

#include <functional>

class Dialogs;
class QLabel;
class QPushButton;
class QTableWidget;

// "Recovered Recordings": the recordings that an earlier run left unsaved (a
// crash, a power cut). Each can be saved into the recording folder under a
// generated name, or deleted; those left are offered again at the next start.
class RecoveryWindow : public QWidget {
    Q_OBJECT

  public:
    // `folder` gives the folder a recording is saved into when asked.
    RecoveryWindow(UnsavedRecordings& recordings, QList<UnsavedRecordings::Recording> found,
                   std::function<QString()> folder, Dialogs& dialogs, QWidget* parent = nullptr);

    QLabel* explanation;
    QTableWidget* table; // name, date, length
    QPushButton* saveButton;
    QPushButton* deleteButton;
    QPushButton* closeButton;
    QLabel* status;

  private:
    void SaveChosen();
    void SaveFinished(const QString& path, const QString& target, bool saved,
                      const QString& reason);
    void DeleteChosen();
    void Forget(int row);
    void UpdateButtons();

    UnsavedRecordings& recordings_;
    QList<UnsavedRecordings::Recording> found_;
    bool saving_ = false; // a save copies in the background
    std::function<QString()> folder_;
    Dialogs& dialogs_;
};
