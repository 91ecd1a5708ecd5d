/*
 * Declares the Dialogs implementation on Qt: shows a message, asks a yes/no question and picks one
 * file to open, each for a given owner widget.
 */
#pragma once

#include "dialogs.h"

// Dialogs as Qt's message boxes.
class QtDialogs : public Dialogs {
  public:
    void ShowMessage(QWidget* owner, const QString& text, const QString& title, Icon icon,
                     Wait wait) override;
    bool AskYesNo(QWidget* owner, const QString& text, const QString& title) override;
    QString OpenFileName(QWidget* owner, const QString& title, const QString& filterName,
                         const QString& pattern) override;
};
