#pragma once

#include <QPoint>
#include <QWidget>

class QTextBrowser;

// A pane of the help window: one local page in a browser that fills the
// pane from its corner, offset by `offset`.
class HelpPane : public QWidget {
    Q_OBJECT

  public:
    HelpPane(const QString& name, QPoint offset, QWidget* parent = nullptr);

    // Makes the browser exactly as wide and as high as the pane's inside.
    void ResizeBrowser();
    // Shows the page at startingAddress.
    void Navigate();

    QString startingAddress; // the full path of the page
    QTextBrowser* browser;

  protected:
    void resizeEvent(QResizeEvent* event) override;
};
