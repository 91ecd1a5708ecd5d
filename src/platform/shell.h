#pragma once

#include <QString>

class QWidget;

// The desktop shell's services: the folder browser.
class Shell {
  public:
    virtual ~Shell() = default;
    // Lets the user pick an existing folder, or type its path, starting at
    // the desktop. The chosen folder's full path; empty when cancelled.
    virtual QString BrowseForFolder(QWidget* owner, const QString& title) = 0;
};
