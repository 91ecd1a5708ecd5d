// Recordings that an earlier run left unsaved (a crash, a kill, a power cut):
// offered back at start-up, or saved at once by an unattended run.
#include "mainwindow.h"

#include "gui/pictures/placement.h"

#include "gui/recovery/recoverywindow.h"

#include <QTimer>

RecoveryWindow* MainWindow::recoveryWindow() const {
    return recoveryWindow_;
}

void MainWindow::RecoverUnsavedRecordings() {
    recorder_.RemoveUnfinishedCopies();
    if (run_.Unattended()) {
        recorder_.SaveUnsavedRecordings(); // nobody is there to ask
        return;
    }
    UnsavedRecordings& unsaved = platform_.unsavedRecordings;
    const QList<UnsavedRecordings::Recording> found = unsaved.Find();
    if (found.isEmpty())
        return;
    recoveryWindow_ = new RecoveryWindow(
        unsaved, found, [this] { return recorder_.FolderForSaving(); }, platform_.dialogs);
    recoveryWindow_->setAttribute(Qt::WA_DeleteOnClose);
    // Over the main window, which shows at the end of start-up.
    QTimer::singleShot(0, recoveryWindow_.data(),
                       [this, window = recoveryWindow_] { ShowCentredOver(*window, this); });
}
