#pragma once

#include "soundrules.h"

#include <QList>

#include <optional>

// Decides, frame by frame, which captured sound goes into which file of a
// recording: it waits for sound, keeps the sound just before it, ends on
// silence, and cuts parts by length, size or silence. The capture calls it
// from its audio thread with each block it reads; the decisions are the same
// however the sound is cut into blocks (except the size of a compressed
// file, which is known only between blocks).
class SoundFlow {
  public:
    struct Step {
        enum class Kind {
            // `frames` of the block are not recorded (waiting for sound); the
            // caller keeps the last kPreRecordSeconds of them.
            Skip,
            // `frames` of the block go into the current part.
            Write,
            // A new part begins; it starts with the last `frames` frames the
            // caller kept from Skip steps (the sound before the threshold).
            StartPart,
            // The current part is complete: the caller finishes its file.
            EndPart,
            // Nothing more is recorded; later Feed calls return nothing.
            EndRecording,
        };
        Kind kind;
        qint64 frames = 0;
        bool operator==(const Step&) const = default;
    };

    // `fileBytesPerFrame`: what a frame adds to a file that grows with every
    // frame (WAV: channels * bits / 8); 0 for a compressed format, whose size
    // is known only from its file. `headerBytes`: such a file's size before
    // its first frame.
    SoundFlow(int samplesPerSecond, int fileBytesPerFrame, qint64 headerBytes,
              std::optional<SoundActivation> activation, SplitRule split);

    // The next `count` frames, each by its peak (0..1 of full scale, the
    // loudest channel). `partFileBytes`: the current part's file size now,
    // which the size rule reads for a compressed format. The frames of the
    // Skip and Write steps add up to `count`, unless the recording ends.
    QList<Step> Feed(const float* peaks, qint64 count, qint64 partFileBytes);

    // No part is open: waiting for sound.
    bool waiting() const { return waiting_; }
    // Frames in the current part so far, the sound before the threshold
    // included.
    qint64 partFrames() const { return partFrames_; }

  private:
    bool PartIsFull(bool sound, bool fileIsFull) const;
    void StartPart(QList<Step>& steps, qint64 preRecorded);

    std::optional<SoundActivation> activation_;
    SplitRule split_;
    float threshold_;               // as a peak
    qint64 preRecordFrames_;        // at most, before a part's first sound
    std::optional<qint64> stopRun_; // of silence that ends the recording
    qint64 splitRun_ = 0;           // of silence that arms a silence split
    qint64 maxPartFrames_;          // by length, or by size of a file that grows per frame
    qint64 maxFileBytes_ = 0;       // of a compressed part
    bool started_ = false;
    bool ended_ = false;
    bool waiting_;
    qint64 skipped_ = 0;    // since the recording began or the last part ended
    qint64 partFrames_ = 0; // in the current part
    bool partHasSound_ = false;
    qint64 silentFrames_ = 0; // below the threshold since the last sound
};
