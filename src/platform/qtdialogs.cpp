#include "qtdialogs.h"

#include <QMessageBox>

void QtDialogs::ShowMessage(QWidget* owner, const QString& text, const QString& title, Wait wait) {
    if (wait == Wait::UntilClosed) {
        QMessageBox::information(owner, title, text);
        return;
    }
    // Unowned, so it stays when the window it concerns closes, and it does not
    // keep the program running once the main window has closed.
    auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setModal(false);
    box->show();
}
