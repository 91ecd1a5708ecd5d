#pragma once

#include "platform/desktop.h"

#include <QStringList>

// A desktop that records what it is asked, as "call argument" lines in
// `calls`, and answers `succeeds`. Its folder chooser answers from a script:
// each call takes the next answer (an empty one is a cancel) and records the
// title it was given.
class FakeDesktop : public Desktop {
  public:
    bool OpenRecordingMixer() override { return Called(QStringLiteral("OpenRecordingMixer")); }
    bool ShowFolder(const QString& folder) override {
        return Called(QStringLiteral("ShowFolder ") + folder);
    }
    bool ShowFile(const QString& file) override {
        return Called(QStringLiteral("ShowFile ") + file);
    }
    bool OpenWebPage(const QString& address) override {
        return Called(QStringLiteral("OpenWebPage ") + address);
    }
    QString ChooseFolder(QWidget*, const QString& title) override {
        titles.append(title);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }

    QStringList calls;
    bool succeeds = true;
    QStringList answers;
    QStringList titles;

  private:
    bool Called(const QString& call) {
        calls.append(call);
        return succeeds;
    }
};
