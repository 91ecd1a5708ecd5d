#include "placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

void Place(QWidget& window, const QWidget* owner) {
    const bool ownerShown = owner && owner->isVisible();
    const QScreen* screen = ownerShown ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // A window larger than the screen (a large scale factor) shrinks to fit,
    // frame included; until the window manager has framed it, a title bar's
    // height is allowed for.
    QSize frame = window.frameGeometry().size() - window.size();
    if (frame.isNull())
        frame.setHeight(window.style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QSize fitting = window.size().boundedTo(available.size() - frame);
    if (fitting != window.size())
        window.resize(fitting);
    QRect area = window.frameGeometry();
    area.moveCenter(ownerShown ? owner->frameGeometry().center() : available.center());
    // Whole on the screen: a window over a main window near an edge moves in.
    area.moveRight(std::min(area.right(), available.right()));
    area.moveBottom(std::min(area.bottom(), available.bottom()));
    area.moveLeft(std::max(area.left(), available.left()));
    area.moveTop(std::max(area.top(), available.top()));
    window.move(area.topLeft());
}

} // namespace

void ShowCentredOver(QWidget& window, const QWidget* owner) {
    if (!window.isVisible()) {
        // Where a window cannot place itself (Wayland) the compositor places
        // a window that belongs to another over it.
        if (owner && owner->windowHandle()) {
            window.winId();
            window.windowHandle()->setTransientParent(owner->windowHandle());
        }
        if (!window.testAttribute(Qt::WA_Resized))
            window.adjustSize(); // a window given its size keeps it
        Place(window, owner);
        window.show(); // and the window manager activates it
        Place(window, owner);
        return;
    }
    window.raise();
    if (!window.testAttribute(Qt::WA_ShowWithoutActivating))
        window.activateWindow();
}

QWidget* ScrolledContent(QWidget& window) {
    auto* content = new QWidget;
    auto* scroller = new QScrollArea(&window);
    scroller->setWidget(content);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    auto* fill = new QVBoxLayout(&window);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroller);
    return content;
}
