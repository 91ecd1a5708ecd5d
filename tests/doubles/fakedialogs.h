#pragma once

#include "platform/dialogs.h"

#include <QList>

// Dialogs that record what they were asked to show.
class FakeDialogs : public Dialogs {
  public:
    struct Message {
        QString text;
        QString title;
        Wait wait;
    };

    void ShowMessage(QWidget*, const QString& text, const QString& title, Wait wait) override {
        messages.append({text, title, wait});
    }

    QList<Message> messages;
};
