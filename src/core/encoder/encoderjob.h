#pragma once

#include "core/files/programfolders.h"
#include "core/system/programrunner.h"

#include <QObject>

// Converts saved recordings to MP3 with the external encoder, one encoder
// run per recording, each MP3 beside its WAV. The encoder's options are those
// of the command line the MP3 Encoder window saved. Nothing waits for the
// encoder: each conversion's result comes with finished().
class EncoderJob : public QObject {
    Q_OBJECT

  public:
    struct Result {
        QString wavPath;
        QString mp3Path; // beside the WAV
        bool written = false;
        QString reason; // why nothing was written, in plain words

        // What the user is told.
        QString Message() const;
    };

    EncoderJob(ProgramRunner& runner, ProgramFolders folders, QObject* parent = nullptr);

    // Starts converting the recording at `wavPath`.
    void Convert(const QString& wavPath);
    // True from Convert until the finished() of every conversion started.
    bool running() const { return running_ > 0; }

  signals:
    // Once for each Convert; running() already counts this one as done.
    void finished(const EncoderJob::Result& result);

  private:
    void Finish(const Result& result);
    Result Outcome(const QString& wavPath, const QString& encoder,
                   const ProgramRunner::End& end) const;

    ProgramRunner& runner_;
    ProgramFolders folders_;
    int running_ = 0;
};
