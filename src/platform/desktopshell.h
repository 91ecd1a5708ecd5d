#pragma once

#include "shell.h"

// The shell of the desktop the program runs on, through Qt.
class DesktopShell : public Shell {
  public:
    QString BrowseForFolder(QWidget* owner, const QString& title) override;
};
