#pragma once

#include "core/recording/unsavedrecordings.h"

#include <QStringList>

// Unsaved recordings that the test sets. Saves and deletes are recorded in
// `log` ("save PATH to TARGET", "delete PATH"); a non-empty `refusal` makes
// them fail with that reason, else they take the recording off the list.
// Saves answer before they return, as a rename does.
class FakeUnsavedRecordings : public UnsavedRecordings {
  public:
    QList<Recording> Find() override { return recordings; }
    void Save(const Recording& recording, const QString& target, QObject*, SaveDone done) override {
        log.append(QStringLiteral("save %1 to %2").arg(recording.path, target));
        QString reason;
        const bool saved = Done(recording, &reason);
        done(saved, reason);
    }
    bool Delete(const Recording& recording, QString* reason) override {
        log.append(QStringLiteral("delete %1").arg(recording.path));
        return Done(recording, reason);
    }
    void RemoveLeftovers(const QString& folder) override { leftoverFolders.append(folder); }

    QList<Recording> recordings;
    QStringList log;
    QStringList leftoverFolders; // where leftovers were removed
    QString refusal;

  private:
    bool Done(const Recording& recording, QString* reason) {
        if (!refusal.isEmpty()) {
            if (reason)
                *reason = refusal;
            return false;
        }
        recordings.removeIf([&](const Recording& r) { return r.path == recording.path; });
        return true;
    }
};
