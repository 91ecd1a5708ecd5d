#pragma once

#include "platform/shell.h"

#include <QStringList>

// A shell whose folder browser answers from a script: each call takes the
// next answer (an empty one is a cancel) and records the title it was given.
// Its Control Panel holds `items` and records the verbs invoked.
class FakeShell : public Shell {
  public:
    QString BrowseForFolder(QWidget*, const QString& title) override {
        titles.append(title);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QStringList ControlPanelItems() override { return items; }
    void InvokeVerb(const QString& item) override { invoked.append(item); }

    QStringList answers;
    QStringList titles;
    QStringList items{"Fonts", "Scheduled Tasks", "Sounds"};
    QStringList invoked;
};
