#pragma once

#include "shell.h"

#include <QList>

#include <functional>

// The shell of the desktop the program runs on, through Qt. Its Control
// Panel holds the items the program adds, such as "Scheduled Tasks", which a
// Linux desktop does not offer by itself.
class DesktopShell : public Shell {
  public:
    QString BrowseForFolder(QWidget* owner, const QString& title) override;
    QStringList ControlPanelItems() override;
    void InvokeVerb(const QString& item) override;

    void AddControlPanelItem(const QString& name, std::function<void()> open);

  private:
    QList<std::pair<QString, std::function<void()>>> items_;
};
