#include "core/recordings/framedsound.h"

#include <QBuffer>
#include <QTest>

namespace {

// An MPEG audio frame of silence: its header, then zeros to the length the
// standard gives it, which the test states rather than computes.
struct MpegFrame {
    int versionBits; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    int layer;
    int kbpsIndex;
    int rateIndex;
    bool mono;
    int length;
};

QByteArray Frame(const MpegFrame& frame) {
    QByteArray bytes(frame.length, '\0');
    bytes[0] = char(0xFF);
    bytes[1] = char(0xE0 | frame.versionBits << 3 | (4 - frame.layer) << 1 | 1); // no CRC
    bytes[2] = char(frame.kbpsIndex << 4 | frame.rateIndex << 2);
    bytes[3] = char(frame.mono ? 0xC0 : 0x00);
    return bytes;
}

QByteArray Frames(const MpegFrame& frame, int count) {
    return Frame(frame).repeated(count);
}

// An ADTS frame of AAC-LC: `blocks` raw blocks of 1024 samples each.
QByteArray AdtsFrame(int rateIndex, int channels, int blocks, int length) {
    QByteArray bytes(length, '\0');
    bytes[0] = char(0xFF);
    bytes[1] = char(0xF1); // MPEG-4, no CRC
    bytes[2] = char(1 << 6 | rateIndex << 2 | channels >> 2);
    bytes[3] = char((channels & 3) << 6 | (length >> 11 & 3));
    bytes[4] = char(length >> 3 & 0xFF);
    bytes[5] = char((length & 7) << 5 | 0x1F);
    bytes[6] = char(0xFC | (blocks - 1));
    return bytes;
}

// An ID3v2 tag of `size` bytes after its header.
QByteArray Id3Tag(int size) {
    QByteArray tag("ID3\x04\x00\x00", 6);
    for (int shift : {21, 14, 7, 0})
        tag += char(size >> shift & 0x7F);
    return tag + QByteArray(size, 'T');
}

// MPEG-1 layer III, 128 kbit/s at 44.1 kHz: 417 bytes of 1152 samples.
constexpr MpegFrame kLayer3{3, 3, 9, 0, false, 417};
// MPEG-1 layer II, 192 kbit/s at 44.1 kHz: 626 bytes of 1152 samples.
constexpr MpegFrame kLayer2{3, 2, 10, 0, false, 626};
// MPEG-1 layer I, 384 kbit/s at 48 kHz, mono: 384 bytes of 384 samples.
constexpr MpegFrame kLayer1{3, 1, 12, 1, true, 384};
// MPEG-2 layer III, 64 kbit/s at 22.05 kHz, mono: 208 bytes of 576 samples.
constexpr MpegFrame kMpeg2Layer3{2, 3, 8, 0, true, 208};

// LAME's Info frame: the frame count, then (all fields present) the
// extension with the encoder's delay and padding.
QByteArray InfoFrame(quint32 frames, int delay, int padding) {
    QByteArray frame = Frame(kLayer3);
    const int at = 4 + 32; // MPEG-1 stereo side information
    QByteArray tag("Info\x00\x00\x00\x0F", 8);
    for (int shift : {24, 16, 8, 0})
        tag += char(frames >> shift & 0xFF);
    tag += QByteArray(4 + 100 + 4, '\0'); // bytes, seek table, quality
    tag += QByteArray("LAME3.100") + QByteArray(12, '\0');
    tag += char(delay >> 4);
    tag += char((delay & 0xF) << 4 | padding >> 8);
    tag += char(padding & 0xFF);
    frame.replace(at, tag.size(), tag);
    return frame;
}

} // namespace

class TestFramedSound : public QObject {
    Q_OBJECT

  private slots:
    void mpegLengthComesFromItsFrames_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        // 100 * 1152 samples at 44.1 kHz.
        QTest::newRow("layer II") << Frames(kLayer2, 100) << qint64(2612) << 44100 << 2;
        QTest::newRow("layer I") << Frames(kLayer1, 100) << qint64(800) << 48000 << 1;
        QTest::newRow("layer III") << Frames(kLayer3, 100) << qint64(2612) << 44100 << 2;
        QTest::newRow("MPEG-2 layer III") << Frames(kMpeg2Layer3, 50) << qint64(1306) << 22050 << 1;
        QTest::newRow("after an ID3v2 tag, ending in a torn frame")
            << Id3Tag(3000) + Frames(kLayer2, 100) + Frame(kLayer2).left(300) << qint64(2612)
            << 44100 << 2;
        // A station's stream as it was cut: bytes of a frame before the
        // first, and between frames where the connection was made again.
        QTest::newRow("bytes before and between frames")
            << QByteArray(100, '\x55') + Frames(kLayer3, 40) + QByteArray(77, '\x01') +
                   Frames(kLayer3, 60)
            << qint64(2612) << 44100 << 2;
        // The tag's count wins over the frames in the file, less the encoder's
        // delay and padding: 1000 * 1152 - 576 - 1000 samples.
        QTest::newRow("LAME's Info tag")
            << Id3Tag(20) + InfoFrame(1000, 576, 1000) + Frames(kLayer3, 10) << qint64(26086)
            << 44100 << 2;
    }
    void mpegLengthComesFromItsFrames() {
        QFETCH(QByteArray, bytes);
        QBuffer file(&bytes);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<RecordingSound> sound = ReadMpegSound(file);
        QVERIFY(sound);
        QTEST(sound->milliseconds.value_or(-1), "milliseconds");
        QTEST(sound->samplesPerSecond, "rate");
        QTEST(sound->channels, "channels");
        QVERIFY(sound->samples.isEmpty());
    }

    void adtsLengthComesFromItsFrames_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        // 44.1 kHz (index 4): 100 frames of 1024 samples.
        QTest::newRow("stereo") << AdtsFrame(4, 2, 1, 300).repeated(100) << qint64(2321) << 44100
                                << 2;
        QTest::newRow("frames of two blocks, after an ID3v2 tag")
            << Id3Tag(500) + AdtsFrame(3, 1, 2, 512).repeated(30) << qint64(1280) << 48000 << 1;
        QTest::newRow("ending in a torn frame")
            << AdtsFrame(4, 2, 1, 300).repeated(100) + AdtsFrame(4, 2, 1, 300).left(100)
            << qint64(2321) << 44100 << 2;
    }
    void adtsLengthComesFromItsFrames() {
        QFETCH(QByteArray, bytes);
        QBuffer file(&bytes);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<RecordingSound> sound = ReadAdtsSound(file);
        QVERIFY(sound);
        QTEST(sound->milliseconds.value_or(-1), "milliseconds");
        QTEST(sound->samplesPerSecond, "rate");
        QTEST(sound->channels, "channels");
    }

    void whatHoldsNoFramesIsNotRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("just some words, no sound at all").repeated(20);
        QTest::newRow("an ID3v2 tag alone") << Id3Tag(400);
        QTest::newRow("one torn frame") << Frame(kLayer3).left(200);
    }
    void whatHoldsNoFramesIsNotRead() {
        QFETCH(QByteArray, bytes);
        QBuffer mpeg(&bytes);
        QVERIFY(mpeg.open(QIODevice::ReadOnly));
        QVERIFY(!ReadMpegSound(mpeg));
        QBuffer adts(&bytes);
        QVERIFY(adts.open(QIODevice::ReadOnly));
        QVERIFY(!ReadAdtsSound(adts));
    }
};

QTEST_GUILESS_MAIN(TestFramedSound)
#include "tst_framedsound.moc"
