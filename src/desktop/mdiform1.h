#pragma once

#include <QMainWindow>
#include <QPoint>

class FrmBrowser;
class QMdiArea;

// The help window: a frame that holds one pane per help page.
class MDIForm1 : public QMainWindow {
    Q_OBJECT

  public:
    explicit MDIForm1(QWidget* parent = nullptr);

    // Loads the pane `name` with `page` and puts it in front; a pane that is
    // loaded already is left as it is.
    void LoadChild(const QString& name, const QString& page, QPoint offset);
    FrmBrowser* Child(const QString& name) const;

    QMdiArea* area;
};
