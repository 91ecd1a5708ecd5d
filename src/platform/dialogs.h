#pragma once

#include <QString>

class QWidget;

// Message boxes and other dialogs of the program.
class Dialogs {
  public:
    enum class Wait { UntilClosed, No };
    enum class Icon { None, Information, Critical };

    virtual ~Dialogs() = default;
    // A message with an OK button. With Wait::No the box is shown and the
    // call returns at once: nothing waits for a click (an unattended run).
    virtual void ShowMessage(QWidget* owner, const QString& text, const QString& title, Icon icon,
                             Wait wait) = 0;
    // A question with Yes (the default button) and No, without an icon.
    virtual bool AskYesNo(QWidget* owner, const QString& text, const QString& title) = 0;
    // The file-open dialog with one filter; empty when cancelled.
    virtual QString OpenFileName(QWidget* owner, const QString& title, const QString& filterName,
                                 const QString& pattern) = 0;
};
