#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Takes the audio out of an MPEG transport stream as HLS stations send it:
// the elementary stream of the first audio program element (ADTS AAC or MPEG
// audio), with the packet and PES framing removed. Fed segment after segment,
// the output runs on as one stream. Holds at most one partial packet.
class TsAudio {
  public:
    enum class Codec { Unknown, Aac, MpegAudio };

    // The audio bytes found in `data`, which may end inside a packet.
    QByteArray Feed(QByteArrayView data);
    // Known once the program map names an audio stream.
    Codec codec() const { return codec_; }

  private:
    void Packet(QByteArrayView packet, QByteArray& out);
    void ProgramAssociation(QByteArrayView section);
    void ProgramMap(QByteArrayView section);
    void Pes(QByteArrayView payload, bool unitStart, QByteArray& out);

    QByteArray partial_; // the start of a packet cut off by the last Feed
    int pmtPid_ = -1;
    int audioPid_ = -1;
    Codec codec_ = Codec::Unknown;
    bool inPes_ = false; // the audio PID's payload is past a PES header
};
