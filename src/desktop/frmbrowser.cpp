/*
 * Shows one local page in a text browser set at the given offset; each resize of the widget gives
 * the browser the widget's size.
 */
#include "frmbrowser.h"

#include <QTextBrowser>
#include <QUrl>

FrmBrowser::FrmBrowser(const QString& name, QPoint offset, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    brwWebBrowser = new QTextBrowser(this);
    brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    brwWebBrowser->move(offset);
    brwWebBrowser->setOpenExternalLinks(true); // web links go to the desktop's browser
}

void FrmBrowser::ResizeBrowser() {
    brwWebBrowser->resize(width(), height());
}

void FrmBrowser::Navigate() {
    // StartingAddress is read as a local file path, so it must be set before this call.
    brwWebBrowser->setSource(QUrl::fromLocalFile(StartingAddress));
}

void FrmBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ResizeBrowser();
}
