/*
 * A main window whose central area holds HelpPane panes, looked up by object name. LoadPane makes
 * a pane only for a new name, maximizes it in front, sizes its browser and loads its page.
 * LoadPane never shows the frame itself.
 */
#include "helpwindow.h"

#include "gui/pictures/pictures.h"
#include "helppane.h"

#include <QMdiArea>
#include <QMdiSubWindow>

HelpWindow::HelpWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tandix Audio Recorder - Help"));
    setWindowIcon(EncoderIcon());
    setAttribute(Qt::WA_DeleteOnClose); // closing the frame closes its panes
    area = new QMdiArea(this);
    area->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(area);
    resize(900, 650);
}

HelpPane* HelpWindow::Pane(const QString& name) const {
    for (QMdiSubWindow* window : area->subWindowList()) {
        if (auto* child = qobject_cast<HelpPane*>(window->widget());
            child && child->objectName() == name)
            return child;
    }
    return nullptr;
}

void HelpWindow::LoadPane(const QString& name, const QString& page, QPoint offset) {
    // A repeated name returns at once, keeping the old page even when `page` differs.
    if (Pane(name))
        return;
    auto* child = new HelpPane(name, offset);
    child->startingAddress = page;
    QMdiSubWindow* window = area->addSubWindow(child);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
    area->setActiveSubWindow(window);
    // Sized after the maximizing, so the browser matches the maximized pane before the page loads.
    child->ResizeBrowser();
    child->Navigate();
}
