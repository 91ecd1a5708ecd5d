/*
 * A main window whose central area holds FrmBrowser panes, each found by its object name.
 * LoadChild makes a pane only for a name not yet present, shows the frame maximized if it is
 * hidden, then maximizes the new pane in front and loads its page.
 */
#include "mdiform1.h"

#include "app/pictures.h"
#include "frmbrowser.h"

#include <QMdiArea>
#include <QMdiSubWindow>

MDIForm1::MDIForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Tandix Audio Recorder - Help"));
    setWindowIcon(EncoderIcon());
    setAttribute(Qt::WA_DeleteOnClose); // closing the frame closes its panes
    area = new QMdiArea(this);
    area->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(area);
    resize(900, 650);
}

FrmBrowser* MDIForm1::Child(const QString& name) const {
    for (QMdiSubWindow* window : area->subWindowList()) {
        if (auto* child = qobject_cast<FrmBrowser*>(window->widget());
            child && child->objectName() == name)
            return child;
    }
    return nullptr;
}

void MDIForm1::LoadChild(const QString& name, const QString& page, QPoint offset) {
    // A name already loaded returns here and keeps its old page, even when a different `page` is
    // asked for.
    if (Child(name))
        return;
    auto* child = new FrmBrowser(name, offset);
    child->StartingAddress = page;
    QMdiSubWindow* window = area->addSubWindow(child);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!isVisible())
        showMaximized();
    window->showMaximized();
    area->setActiveSubWindow(window);
    // Sized after the maximizing, so the browser matches the pane's maximized size before the page
    // loads.
    child->ResizeBrowser();
    child->Navigate();
}
