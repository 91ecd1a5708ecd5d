#include "qtdialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {
// Centred over the window it concerns, or over the screen while that window
// is not showing: Qt would put it at the hidden window's corner.
void Place(QMessageBox& box, const QWidget* owner) {
    box.adjustSize();
    QRect area = box.frameGeometry();
    if (owner && owner->isVisible()) {
        area.moveCenter(owner->frameGeometry().center());
    } else {
        const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        area.moveCenter(screen->availableGeometry().center());
    }
    box.move(area.topLeft());
}

// A message box settles its size only as it shows: placed before, to open
// about there, and again once it has its size. Where a window cannot place
// itself (Wayland) the compositor places a box that belongs to a window over it.
void ShowPlaced(QMessageBox& box, const QWidget* owner) {
    if (owner && owner->windowHandle()) {
        box.winId();
        box.windowHandle()->setTransientParent(owner->windowHandle());
    }
    Place(box, owner);
    box.show();
    Place(box, owner);
}
} // namespace

void QtDialogs::ShowMessage(QWidget* owner, const QString& text, const QString& title, Icon icon,
                            Wait wait) {
    const QMessageBox::Icon boxIcon = icon == Icon::Critical      ? QMessageBox::Critical
                                      : icon == Icon::Information ? QMessageBox::Information
                                                                  : QMessageBox::NoIcon;
    if (wait == Wait::UntilClosed) {
        QMessageBox box(boxIcon, title, text, QMessageBox::Ok, owner);
        box.setWindowModality(Qt::ApplicationModal);
        ShowPlaced(box, owner);
        box.exec();
        return;
    }
    // Unowned, so it stays when the window it concerns closes, and it does not
    // keep the program running once the main window has closed.
    auto* box = new QMessageBox(boxIcon, title, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setModal(false);
    // Shown once the event loop runs, over the window it concerns: a box of
    // start-up would otherwise lie hidden under the window that shows after it.
    const QPointer<QWidget> concerned(owner);
    QTimer::singleShot(0, box, [box, concerned] { ShowPlaced(*box, concerned); });
}

bool QtDialogs::AskYesNo(QWidget* owner, const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::Yes);
    box.setWindowModality(Qt::ApplicationModal);
    ShowPlaced(box, owner);
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::OpenFileName(QWidget* owner, const QString& title, const QString& filterName,
                                const QString& pattern) {
    return QFileDialog::getOpenFileName(owner, title, QString(),
                                        filterName.trimmed() + QStringLiteral(" (") + pattern +
                                            QLatin1Char(')'));
}
