/*
 * Feed cuts incoming bytes into 188-byte packets, carrying a cut-off packet over to the next call,
 * and Packet reads each header and routes the payload by PID. The table on PID 0 gives the program
 * map's PID, and that map gives the audio PID and codec. Payloads of the audio PID reach Pes only
 * after both tables have come, since both PIDs start at -1 and no real PID matches. Pes strips
 * each PES header and appends the rest to the output. The PIDs and inPes_ persist across Feed
 * calls, so consecutive segments continue one stream.
 */
#include "tsaudio.h"

namespace {

constexpr qsizetype kPacketSize = 188;
constexpr char kSyncByte = 0x47;
constexpr int kPatPid = 0;

// Stream types of a program map that this program records.
constexpr int kStreamMpeg1Audio = 0x03;
constexpr int kStreamMpeg2Audio = 0x04;
constexpr int kStreamAdtsAac = 0x0F;

int Byte(QByteArrayView data, qsizetype at) {
    return static_cast<unsigned char>(data[at]);
}

// The section a PSI payload carries, after its pointer field; empty when it
// does not fit the packet (tables of HLS segments always do).
QByteArrayView Section(QByteArrayView payload) {
    if (payload.isEmpty())
        return {};
    const int pointer = Byte(payload, 0);
    // The pointer byte, the filler it counts and three header bytes must fit: a pointer of 0 needs
    // a payload of at least 4 bytes.
    if (1 + pointer + 3 > payload.size())
        return {};
    QByteArrayView section = payload.sliced(1 + pointer);
    // A 12-bit section_length under 9 cannot hold the five bytes after it plus the 4-byte CRC; a
    // length of 13 yields a 12-byte view.
    const int length = ((Byte(section, 1) & 0x0F) << 8) | Byte(section, 2);
    if (3 + length > section.size() || length < 9)
        return {};
    return section.first(3 + length - 4); // without the CRC
}

} // namespace

QByteArray TsAudio::Feed(QByteArrayView data) {
    QByteArray out;
    if (!partial_.isEmpty()) {
        // The held packet start is completed first: with 100 bytes held and 500 new, 88 are taken.
        const qsizetype take = std::min(kPacketSize - partial_.size(), data.size());
        partial_.append(data.first(take));
        data = data.sliced(take);
        // All of data went into the partial packet; it waits for the next Feed.
        if (partial_.size() < kPacketSize)
            return out;
        Packet(partial_, out);
        partial_.clear();
    }
    while (!data.isEmpty()) {
        // After a completed partial packet, data need not begin on a packet boundary, so sync is
        // checked here too.
        if (data.front() != kSyncByte) {
            // Lost sync: on to the next byte that can start a packet.
            const qsizetype next = data.indexOf(kSyncByte);
            if (next < 0)
                break;
            data = data.sliced(next);
            continue;
        }
        // A tail of at most 187 bytes is kept for the next call.
        if (data.size() < kPacketSize) {
            partial_ = data.toByteArray();
            break;
        }
        Packet(data.first(kPacketSize), out);
        data = data.sliced(kPacketSize);
    }
    return out;
}

void TsAudio::Packet(QByteArrayView packet, QByteArray& out) {
    const bool unitStart = Byte(packet, 1) & 0x40;
    const int pid = ((Byte(packet, 1) & 0x1F) << 8) | Byte(packet, 2);
    // The adaptation_field_control value: bit 0 means a payload follows, bit 1 means an adaptation
    // field precedes it.
    const int adaptation = (Byte(packet, 3) >> 4) & 0x3;
    if (!(adaptation & 0x1))
        return; // no payload
    qsizetype start = 4;
    // The adaptation field's length byte plus its bytes: a length of 7 puts the payload at 12.
    if (adaptation & 0x2)
        start += 1 + Byte(packet, 4);
    if (start >= kPacketSize)
        return;
    const QByteArrayView payload = packet.sliced(start);
    // Tables are read only from a packet that starts a section; their continuation packets are
    // ignored.
    if (pid == kPatPid && unitStart)
        ProgramAssociation(Section(payload));
    else if (pid == pmtPid_ && unitStart)
        ProgramMap(Section(payload));
    else if (pid == audioPid_)
        Pes(payload, unitStart, out);
}

void TsAudio::ProgramAssociation(QByteArrayView section) {
    // Table id 0 marks this table; its entries start after the 8-byte header.
    if (section.size() < 8 || Byte(section, 0) != 0x00)
        return;
    // Entries of program number and PID; program 0 names the network table.
    for (qsizetype at = 8; at + 4 <= section.size(); at += 4) {
        const int program = (Byte(section, at) << 8) | Byte(section, at + 1);
        // The first non-zero program wins; later programs are not looked at.
        if (program != 0) {
            pmtPid_ = ((Byte(section, at + 2) & 0x1F) << 8) | Byte(section, at + 3);
            return;
        }
    }
}

void TsAudio::ProgramMap(QByteArrayView section) {
    if (section.size() < 12 || Byte(section, 0) != 0x02)
        return;
    // program_info_length counts the descriptors that come before the stream entries.
    const int infoLength = ((Byte(section, 10) & 0x0F) << 8) | Byte(section, 11);
    // Each entry is 5 bytes followed by esInfo bytes of descriptors.
    for (qsizetype at = 12 + infoLength; at + 5 <= section.size();) {
        const int type = Byte(section, at);
        const int pid = ((Byte(section, at + 1) & 0x1F) << 8) | Byte(section, at + 2);
        const int esInfo = ((Byte(section, at + 3) & 0x0F) << 8) | Byte(section, at + 4);
        Codec codec = Codec::Unknown;
        if (type == kStreamAdtsAac)
            codec = Codec::Aac;
        else if (type == kStreamMpeg1Audio || type == kStreamMpeg2Audio)
            codec = Codec::MpegAudio;
        // The first stream of a recorded audio type wins; video and other types are stepped over.
        if (codec != Codec::Unknown) {
            // Every segment repeats the map: only a different stream starts over.
            if (pid != audioPid_)
                inPes_ = false;
            audioPid_ = pid;
            codec_ = codec;
            return;
        }
        at += 5 + esInfo;
    }
}

void TsAudio::Pes(QByteArrayView payload, bool unitStart, QByteArray& out) {
    if (unitStart) {
        // A new unit ends the previous one; if its header is malformed, payloads are dropped until
        // the next unit start.
        inPes_ = false;
        // 00 00 01, stream id, length, two flag bytes, header data length.
        if (payload.size() < 9 || Byte(payload, 0) != 0 || Byte(payload, 1) != 0 ||
            Byte(payload, 2) != 1)
            return;
        // Nine fixed bytes come before the header data: with a header data length of 5, the audio
        // starts at byte 14.
        const qsizetype start = 9 + Byte(payload, 8);
        if (start > payload.size())
            return;
        payload = payload.sliced(start);
        inPes_ = true;
    }
    // Continuation packets count only while a valid header has been seen.
    if (inPes_)
        out.append(payload);
}
