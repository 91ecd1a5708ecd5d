/*
 * Shows one local page in a text browser set at the given offset, sized to the pane on every
 * resize.
 */
#include "helppane.h"

#include <QTextBrowser>
#include <QUrl>

HelpPane::HelpPane(const QString& name, QPoint offset, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("browser"));
    // The offset is kept through resizes, so a nonzero offset puts the browser's far edges past
    // the pane's.
    browser->move(offset);
    browser->setOpenExternalLinks(true); // web links go to the desktop's browser
}

void HelpPane::ResizeBrowser() {
    browser->resize(width(), height());
}

void HelpPane::Navigate() {
    browser->setSource(QUrl::fromLocalFile(startingAddress));
}

void HelpPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ResizeBrowser();
}
