#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The desktop shell's services: the folder browser, and the Control Panel's
// items with their default verbs.
class Shell {
  public:
    virtual ~Shell() = default;
    // Lets the user pick an existing folder, or type its path, starting at
    // the desktop. The chosen folder's full path; empty when cancelled.
    virtual QString BrowseForFolder(QWidget* owner, const QString& title) = 0;
    // The display names of the Control Panel's items, in the panel's order.
    virtual QStringList ControlPanelItems() = 0;
    // Runs the default verb of the item of that name: it opens the item.
    virtual void InvokeVerb(const QString& item) = 0;
};
