#pragma once

#include "core/recording/captureport.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// The files of a station recording's parts, written on raw descriptors in
// the folder of unsaved recordings, on the window thread. A part's file is
// made with its first frame and locked while it is written. MP3 and AAC
// parts begin with an ID3v2 tag (the part's artist and title, the station,
// the day) with room for a name learnt later, which is written over it in
// place. What comes is held back until kFlushBytes wait, or for at most
// kFlushIntervalMs while flushing runs, so that a kill loses little.
class StationPartWriter {
  public:
    // How the writer reports, through its capture.
    struct Reporting {
        // An event of `kind` with the sound recorded so far.
        std::function<CaptureEvent(CaptureEvent::Kind kind)> eventNow;
        // Hands an event on to the recorder.
        std::function<void(const CaptureEvent& event)> post;
        // A write failed with `error`: the part ends at its last whole write.
        std::function<void(int error)> failed;
        // The station's name, for the tags.
        std::function<QString()> stationName;
    };

    StationPartWriter(QString scratchFolder, Reporting reporting);
    ~StationPartWriter();
    StationPartWriter(const StationPartWriter&) = delete;
    StationPartWriter& operator=(const StationPartWriter&) = delete;

    // Writes what waits every kFlushIntervalMs, from now until StopFlushing.
    void StartFlushing();
    void StopFlushing();

    // A new part, named `title` (empty: unnamed) and saved with `ending`;
    // its file is made with its first write.
    void Begin(const QString& title, bool missesStart, const QString& ending);
    bool hasPart() const { return part_.has_value(); }
    // The part's file; empty while it has none.
    QString path() const { return part_ ? part_->path : QString(); }
    // Makes the part's file when it has none yet, `tagged` with an ID3v2
    // tag; false when it cannot be made (reported).
    bool OpenFile(bool tagged);
    // Appends to the part's file.
    void Write(const char* data, qint64 size);
    // Writes what waits; false when that failed (reported).
    bool Flush();
    // The part under way has its name now: its tag says so, and the recorder
    // hears it when it has heard of the part.
    void Name(const QString& title);
    // Whether the recorder has heard of the part (PartStarted).
    bool announced() const { return part_ && part_->announced; }
    void Announce();
    // Finished and unlocked, and reported (PartEnded): the file is the
    // recorder's to save from now on.
    void End(bool missesEnd);
    // At Stop: a part with a file is written out and kept for Save (true);
    // one without is forgotten.
    bool Keep();
    // Closes the kept part's file for a move, still locked: 0, or the errno.
    int CloseForMove();
    // Lets go of the part, its file deleted when `remove`.
    void Close(bool remove);

  private:
    // The part under way: its file exists from its first written byte.
    struct Part {
        QString title; // the station's, "Artist - Title"; empty: unnamed
        bool missesStart = false;
        QDateTime started;
        QString ending;
        QString path;
        int fd = -1;
        int lockFd = -1;
        qint64 tagSize = 0; // the ID3v2 tag at its head, rewritten when it is named
        bool announced = false;
    };

    QByteArray PartTag(qsizetype size) const;

    QString scratchFolder_;
    Reporting reporting_;
    std::optional<Part> part_;
    QByteArray buffer_; // written to the part's file at least once a second
    QTimer flush_;
};
