#pragma once

#include "core/recording/unsavedrecordings.h"
#include "scratchwavheader.h"

#include <QString>

#include <thread>
#include <vector>

// The unsaved recordings in the folder of unsaved recordings: the files
// there that no recorder holds, known by the endings of KnownEndings(): each
// format's own, and a station's as it was broadcast (.mp3, .aac, .ogg,
// .opus). Each is made playable in its own format where it lies (see
// encodedscratchrepair.h) and keeps that format, and ending, when saved.
//
// Two kinds of file are unsaved in this sense, and both are moved out by
// the same Save: those an earlier run left behind (a crash, a kill, a power
// cut), which the next start finds, repairs and offers; and the finished
// parts of a split recording, which the capture lets go of as each ends and
// the recorder saves while the next part is written.
//
// A recorder holds flock(LOCK_EX) on its file for as long as it writes it, so
// a file whose lock can be taken is nobody's. Each operation takes that lock
// itself and keeps it until it is done, so that two copies of the program
// never repair, move or delete the same file at once.
class UnsavedScratchFiles : public UnsavedRecordings {
  public:
    // `riffLimit`: the file size above which a repaired header is RF64.
    explicit UnsavedScratchFiles(QString folder, qint64 riffLimit = kRiffLimit);

    QList<Recording> Find() override;
    void RemoveLeftovers(const QString& folder) override;
    // A save across file systems copies on a worker thread, the recording
    // locked until it is done; destroying this waits for the copies.
    void Save(const Recording& recording, const QString& target, QObject* context,
              SaveDone done) override;
    bool Delete(const Recording& recording, QString* reason) override;

    ~UnsavedScratchFiles() override;

  private:
    QString folder_;
    std::vector<std::thread> copiers_;
    qint64 riffLimit_;
};
