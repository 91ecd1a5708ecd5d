#pragma once

#include "core/recording/audioformat.h"
#include "core/recording/captureport.h"
#include "core/recording/recordingplan.h"
#include "core/recording/soundring.h"
#include "levelhandover.h"
#include "platform/linux/scratch/scratchfilecapture.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class PulseRecordStream;
class ScratchRecording;
class SoundFlow;

// The capture of a recording through PulseAudio (or PipeWire's PulseAudio
// service): from the chosen source of the audio server, or its default
// source, into a scratch file in the recording's file format (WAV, FLAC, Ogg
// Opus, Ogg Vorbis or MP3), encoded as the sound arrives, which a save moves
// into place.
//
// A recording that starts on sound keeps the last seconds before it while it
// waits; one that is split finishes each part's file as the part ends and
// reports it (PartEnded), for the recorder to save while the next part is
// written. The parts joined end to end hold the sound without a frame lost or
// doubled.
//
// A chosen source the server does not have makes Start answer NoAudioServer,
// with ErrorDetail() "NAME: no such input".
//
// A save across file systems copies the recording on a worker thread; a
// request meanwhile is answered NotReady and changes nothing. Destroying the
// capture waits for the copy to end.
//
// Sound is written on the audio thread as it arrives, and measured there for
// the level meters. When the disk is full
// the recording ends there, whole and saveable. When the audio server goes
// away the recording waits for it, trying again every second on the audio
// thread, and goes on into the same file once it is back: from the same
// source, or from the default source when the server no longer has the chosen
// one. Both are reported as events.
class PulseRecordingCapture : public ScratchFileCapture {
    Q_OBJECT

  public:
    struct Options {
        // Where unsaved recordings are kept while they are made; empty: the
        // user's data folder, so a later start can find what a crash left.
        QString scratchFolder;
        // Empty: the audio server that libpulse finds by itself.
        QByteArray server;
        // Whether the sound is measured for levels(); the CPU benchmark
        // records without, to compare.
        bool measureLevels = true;
    };

    PulseRecordingCapture();
    explicit PulseRecordingCapture(Options options);
    ~PulseRecordingCapture() override;

    CaptureError OpenRecording(const RecordingPlan& plan, const QString& input) override;
    CaptureError Start() override;
    CaptureError Pause() override;
    CaptureError Resume() override;
    void Stop() override;
    qint64 RecordedMs() const override;

  protected:
    QString StopAndKeep() override;
    bool HasKept() const override;
    bool FinishKept(int* error) override;
    void ReleaseKept() override;
    void DeleteKept() override;

  private:
    enum class State { Stopped, Recording, Paused };

    bool MissingInput() const;
    // Audio thread: the sound that arrives, and what the server does.
    void TakeSound(const void* data, qint64 bytes);
    void MeasurePeaks(const char* data, qint64 frames);
    // Each false once nothing more can be written, reported already.
    bool BeginPart(qint64 preRecordFrames, const QDateTime& started);
    bool WritePart(const char* data, qint64 bytes);
    void EndPart(const QDateTime& ended);
    void WriteFailed();
    void ServerLost(const QString& reason);
    void ServerBack(qint64 gapMs, const QByteArray& source);
    // Any thread: hands the event to the window thread.
    void Post(const CaptureEvent& event);

    Options options_;
    QByteArray input_; // the source the next recording takes; empty: the default
    RecordingPlan plan_;
    AudioFormat format_;
    State state_ = State::Stopped;
    // The part being written; on the audio thread while the capture runs.
    std::unique_ptr<ScratchRecording> scratch_;
    // Audio thread: what goes where, what is kept while waiting, and the
    // levels that decide it.
    std::unique_ptr<SoundFlow> flow_;
    SoundRing waited_;
    std::vector<float> peaks_;
    bool partOpen_ = false; // sound has gone into scratch_
    int partsBegun_ = 0;
    bool ended_ = false; // nothing more is written: silence ended it, or a write failed
    QDateTime partStarted_;
    std::atomic<bool> writeFailed_ = false;
    std::unique_ptr<PulseRecordStream> stream_;
    LevelHandover levelHandover_;
    // The sound in the recording's files: written on the audio thread.
    std::atomic<qint64> soundBytes_ = 0;
};
