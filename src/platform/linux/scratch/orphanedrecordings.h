#pragma once

#include "core/recording/unsavedrecordings.h"
#include "scratchwavheader.h"

#include <QString>

#include <thread>
#include <vector>

// The recordings in the folder of unsaved recordings that no recorder holds,
// known by their endings: WAV, FLAC, Ogg Opus (.opus), Ogg Vorbis (.ogg),
// MP3, and a station's AAC (.aac) as it was broadcast. Each is made playable in its own format
// where it lies (see encodedscratchrepair.h) and keeps that format, and ending, when saved.
//
// A recorder holds flock(LOCK_EX) on its file for as long as it writes it, so
// a file whose lock can be taken is an orphan. Each operation takes that lock
// itself and keeps it until it is done, so that two copies of the program
// never repair, move or delete the same file at once.
class OrphanedRecordings : public UnsavedRecordings {
  public:
    // `riffLimit`: the file size above which a repaired header is RF64.
    explicit OrphanedRecordings(QString folder, qint64 riffLimit = kRiffLimit);

    QList<Recording> Find() override;
    void RemoveLeftovers(const QString& folder) override;
    // A save across file systems copies on a worker thread, the recording
    // locked until it is done; destroying this waits for the copies.
    void Save(const Recording& recording, const QString& target, QObject* context,
              SaveDone done) override;
    bool Delete(const Recording& recording, QString* reason) override;

    ~OrphanedRecordings() override;

  private:
    QString folder_;
    std::vector<std::thread> copiers_;
    qint64 riffLimit_;
};
