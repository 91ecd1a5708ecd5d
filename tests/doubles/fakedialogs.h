#pragma once

#include "platform/dialogs.h"

#include <QList>

#include <functional>

// Dialogs that record what they were asked to show.
class FakeDialogs : public Dialogs {
  public:
    struct Message {
        QString text;
        QString title;
        Icon icon;
        Wait wait;
    };

    void ShowMessage(QWidget*, const QString& text, const QString& title, Icon icon,
                     Wait wait) override {
        messages.append({text, title, icon, wait});
        if (onMessage)
            onMessage();
        if (wait == Wait::UntilClosed && whileWaiting)
            whileWaiting();
    }
    // Answers from `answers` in turn; No once they run out.
    bool AskYesNo(QWidget*, const QString& text, const QString& title) override {
        questions.append({text, title, Icon::Information, Wait::UntilClosed});
        return !answers.isEmpty() && answers.takeFirst();
    }

    // The file-open dialog answers `fileName`, and records its title and filter.
    QString OpenFileName(QWidget*, const QString& title, const QString& filterName,
                         const QString& pattern) override {
        openDialogs.append(title + QLatin1Char('|') + filterName + QLatin1Char('|') + pattern);
        return fileName;
    }

    // Runs while a message that waits for a click is shown.
    std::function<void()> whileWaiting;
    // Runs when any message is shown.
    std::function<void()> onMessage;
    QList<Message> messages;
    QList<Message> questions;
    QList<bool> answers;
    QStringList openDialogs;
    QString fileName;
};
