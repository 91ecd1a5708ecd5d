#pragma once

#include <QMainWindow>
#include <QPoint>

class HelpPane;
class QMdiArea;

// The help window: a frame that holds one pane per help page.
class HelpWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Loads the pane `name` with `page` and puts it in front; a pane that is
    // loaded already is left as it is.
    void LoadPane(const QString& name, const QString& page, QPoint offset);
    HelpPane* Pane(const QString& name) const;

    QMdiArea* area;
};
