#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class QObject;

// Recordings that an earlier run left unsaved (a crash, a kill, a power cut).
class UnsavedRecordings {
  public:
    struct Recording {
        QString path;      // in the folder of unsaved recordings
        QDateTime started; // when it began: from its name, else its file's birth/modification time
        QDateTime lastWritten;   // the file's modification time: its last sound
        qint64 milliseconds = 0; // the sound it holds
    };
    virtual ~UnsavedRecordings() = default;
    // The recordings no running copy of the program holds, each with its header made true from
    // the file's length. Unreadable or foreign files are left alone and not listed.
    virtual QList<Recording> Find() = 0;
    // How a save ended: saved, or why not in the system's words.
    using SaveDone = std::function<void(bool saved, const QString& reason)>;
    // Moves one into place at `target`, never over an existing file. `done` hears how it went
    // on the calling thread: before Save returns for a rename, after a copy in the background
    // across file systems; never once `context` is gone.
    virtual void Save(const Recording& recording, const QString& target, QObject* context,
                      SaveDone done) = 0;
    virtual bool Delete(const Recording& recording, QString* reason) = 0;
    // Removes what a save into `folder` that was killed midway left there
    // (the recording itself is still unsaved, and found again).
    virtual void RemoveLeftovers(const QString& folder) = 0;
};
