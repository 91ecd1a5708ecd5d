// Recordings that an earlier run left unsaved (a crash, a kill, a power cut):
// offered back at start-up, or saved at once by an unattended run.
#include "mainwindow.h"

#include "core/files/paths.h"
#include "core/recording/recordingname.h"
#include "gui/recovery/recoverywindow.h"
#include "platform/unsavedrecordings.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

RecoveryWindow* MainWindow::recoveryWindow() const {
    return recoveryWindow_;
}

// The recording folder when it can take files, else the rescue folder.
QString MainWindow::RecoveryFolder() const {
    const QFileInfo folder(recordingFolder_);
    if (!recordingFolder_.isEmpty() && folder.isDir() && folder.isWritable())
        return recordingFolder_;
    return platform_.rescueFolder;
}

void MainWindow::RecoverUnsavedRecordings() {
    UnsavedRecordings& unsaved = platform_.unsavedRecordings;
    const QList<UnsavedRecordings::Recording> found = unsaved.Find();
    if (found.isEmpty())
        return;
    if (!Unattended()) {
        recoveryWindow_ = new RecoveryWindow(
            unsaved, found, [this] { return RecoveryFolder(); }, platform_.dialogs);
        recoveryWindow_->setAttribute(Qt::WA_DeleteOnClose);
        // Over the main window, which shows at the end of start-up.
        QTimer::singleShot(0, recoveryWindow_.data(), [this, window = recoveryWindow_] {
            QRect area = window->frameGeometry();
            area.moveCenter(frameGeometry().center());
            window->move(area.topLeft());
            window->show();
        });
        return;
    }
    // Nobody is there to ask: each is saved under a name that says it was
    // recovered, and nothing is deleted.
    for (const UnsavedRecordings::Recording& recording : found) {
        const QString base = RecoveredBaseName(recording.started, recording.lastWritten, true);
        QString reason;
        QString target;
        bool saved = false;
        for (const QString& folder : {RecoveryFolder(), platform_.rescueFolder}) {
            target = JoinPath(folder, FreeName(folder, base) + QStringLiteral(".wav"));
            saved = unsaved.Save(recording, target, &reason);
            if (saved)
                break;
        }
        if (saved)
            qWarning(
                "A recording left unsaved by an earlier run was recovered and saved as \"%s\".",
                qPrintable(QDir::toNativeSeparators(target)));
        else
            qWarning("A recording left unsaved by an earlier run (\"%s\") could not be saved: %s. "
                     "It is kept where it is.",
                     qPrintable(QDir::toNativeSeparators(recording.path)), qPrintable(reason));
    }
}
