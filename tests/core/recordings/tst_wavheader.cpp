/*
 * Feeds hand-built WAV byte streams to ReadWavHeader through an in-memory QBuffer, then checks the
 * format fields, the data chunk's byte count and the derived length, or checks that the stream is
 * refused. Small helpers build little-endian integers, chunks with honest or false sizes, format
 * bodies, and RIFF, RF64 and BW64 wrappers, so each row spells out a header as writers leave it
 * when cut short, killed, or laid out in an unusual chunk order. Together the rows state the
 * reader's rules: a data size of 0 or 0xFFFFFFFF runs to the end, a size past the end is cut to
 * what is there, and a length needs a usable byte rate.
 */
#include "core/recordings/wavheader.h"

#include <QBuffer>
#include <QTest>
#include <QtEndian>

namespace {

// RIFF stores every integer little-endian.
QByteArray U16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}
QByteArray U32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}
QByteArray U64(quint64 value) {
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A chunk as its size says, with the pad byte an odd size is followed by.
QByteArray Chunk(const QByteArray& id, const QByteArray& body) {
    // The size field counts the body only, not the pad: "abc" becomes an 8-byte header, 3 bytes
    // and 1 pad, 12 bytes in all.
    return id + U32(quint32(body.size())) + body + (body.size() % 2 ? QByteArray(1, '\0') : "");
}
// A chunk header claiming `size`, followed by `body` as it is.
QByteArray Claiming(const QByteArray& id, quint32 size, const QByteArray& body) {
    // No pad is added and the size may be false, so rows can build cut or still-growing files.
    return id + U32(size) + body;
}

// The 16-byte PCM format body: tag, channels, rate, byte rate, block align and bits. A zero block
// align becomes channels * bits / 8 and a zero byte rate becomes rate * block align; for CD that
// is 2 * 16 / 8 = 4 and 44100 * 4 = 176400. A zero can therefore not be passed through, which is
// why one row patches the byte rate afterwards.
QByteArray Fmt(quint16 tag, quint16 channels, quint32 rate, quint16 bits, quint16 blockAlign = 0,
               quint32 bytesPerSecond = 0) {
    if (blockAlign == 0)
        blockAlign = quint16(channels * bits / 8);
    if (bytesPerSecond == 0)
        bytesPerSecond = rate * blockAlign;
    return U16(tag) + U16(channels) + U32(rate) + U32(bytesPerSecond) + U16(blockAlign) + U16(bits);
}
QByteArray CdFmt() {
    return Chunk("fmt ", Fmt(1, 2, 44100, 16));
}
// WAVEFORMATEXTENSIBLE with `subFormat` as its sub-format's tag.
QByteArray Extensible(quint16 subFormat, quint16 channels, quint32 rate, quint16 bits) {
    const QByteArray guidRest = QByteArray::fromHex("000000001000800000aa00389b71");
    return Chunk("fmt ", Fmt(0xFFFE, channels, rate, bits) + U16(22) + U16(bits) + U32(3) +
                             U16(subFormat) + guidRest);
}

QByteArray Riff(const QByteArray& chunks, quint32 size = 0) {
    // Without an explicit size the RIFF size is "WAVE" plus the chunks; a nonzero argument writes
    // a false one instead.
    return "RIFF" + U32(size ? size : quint32(4 + chunks.size())) + "WAVE" + chunks;
}
QByteArray Rf64(const QByteArray& chunks, const QByteArray& form = "RF64") {
    // The 32-bit size is 0xFFFFFFFF, as RF64 requires, with the real sizes in ds64; the form
    // argument lets BW64 reuse this.
    return form + U32(0xFFFFFFFF) + "WAVE" + chunks;
}
QByteArray Ds64(quint64 dataSize) {
    // The ds64 body: RIFF size, data size, sample count and a table length of 0, 28 bytes in all;
    // only the data size is set.
    return Chunk("ds64", U64(0) + U64(dataSize) + U64(0) + U32(0));
}

// Sound bytes: one second of CD stereo is 176400.
QByteArray Sound(int bytes) {
    // Filler bytes whose value the header reader never interprets.
    return QByteArray(bytes, '\x11');
}

} // namespace

class TestWavHeader : public QObject {
    Q_OBJECT

  private slots:
    void readsTheSoundOfAwkwardHeaders_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<qint64>("dataBytes");    // -1: no data chunk
        QTest::addColumn<qint64>("milliseconds"); // -1: not told

        // 176400 bytes at 176400 bytes per second are 1000 ms.
        QTest::newRow("CD stereo, one second")
            << Riff(CdFmt() + Chunk("data", Sound(176400))) << 1 << 2 << 44100 << 16
            << qint64(176400) << qint64(1000);
        // A false RIFF size is ignored; the 88200 data bytes give 500 ms.
        QTest::newRow("RIFF size left 0 by a writer killed early")
            << Riff(CdFmt() + Chunk("data", Sound(88200)), 0xFFFFFFFF) << 1 << 2 << 44100 << 16
            << qint64(88200) << qint64(500);
        // A data size of 0 means the sound runs to the end: 44100 bytes, 250 ms.
        QTest::newRow("data size 0: still being written")
            << Riff(CdFmt() + Claiming("data", 0, Sound(44100))) << 1 << 2 << 44100 << 16
            << qint64(44100) << qint64(250);
        QTest::newRow("data size 0xFFFFFFFF: killed while recording")
            << Riff(CdFmt() + Claiming("data", 0xFFFFFFFF, Sound(17640))) << 1 << 2 << 44100 << 16
            << qint64(17640) << qint64(100);
        // The claimed 176400 bytes are cut to the 1764 present, giving 10 ms.
        QTest::newRow("data size past the end of a cut file")
            << Riff(CdFmt() + Claiming("data", 176400, Sound(1764))) << 1 << 2 << 44100 << 16
            << qint64(1764) << qint64(10);
        // dataBytes keeps the 3 extra bytes, but the length counts whole 4-byte frames only: 44100
        // frames, 1000 ms.
        QTest::newRow("a frame cut in half counts as none")
            << Riff(CdFmt() + Chunk("data", Sound(176400 + 3))) << 1 << 2 << 44100 << 16
            << qint64(176403) << qint64(1000);
        // With an honest data size, the LIST chunk after it is not counted.
        QTest::newRow("chunks after the sound are not sound")
            << Riff(CdFmt() + Chunk("data", Sound(1764)) + Chunk("LIST", Sound(500))) << 1 << 2
            << 44100 << 16 << qint64(1764) << qint64(10);
        // The reader must skip the pad byte after "abc" to land on "fmt ".
        QTest::newRow("odd-sized chunk and its pad byte before the format")
            << Riff(Chunk("LIST", "abc") + CdFmt() + Chunk("data", Sound(1764))) << 1 << 2 << 44100
            << 16 << qint64(1764) << qint64(10);
        QTest::newRow("JUNK and bext before the format")
            << Riff(Chunk("JUNK", QByteArray(28, '\0')) + Chunk("bext", Sound(602)) + CdFmt() +
                    Chunk("data", Sound(1764)))
            << 1 << 2 << 44100 << 16 << qint64(1764) << qint64(10);
        // The data comes first with an honest odd size, so the reader goes past it and its pad to
        // find the format; 1765 bytes hold 441 frames, 10 ms.
        QTest::newRow("format after the sound") << Riff(Chunk("data", Sound(1765)) + CdFmt()) << 1
                                                << 2 << 44100 << 16 << qint64(1765) << qint64(10);
        // 33075 bytes at 11025 bytes per second are 3000 ms.
        QTest::newRow("8-bit mono at 11025 Hz")
            << Riff(Chunk("fmt ", Fmt(1, 1, 11025, 8)) + Chunk("data", Sound(33075))) << 1 << 1
            << 11025 << 8 << qint64(33075) << qint64(3000);
        // An 18-byte format chunk, with a zero extension size after the 16 plain bytes.
        QTest::newRow("format chunk of 18 bytes")
            << Riff(Chunk("fmt ", Fmt(1, 1, 22050, 16) + U16(0)) + Chunk("data", Sound(4410))) << 1
            << 1 << 22050 << 16 << qint64(4410) << qint64(100);
        // The tag reported is the sub-format's 3, not 0xFFFE; 48000 * 2 * 4 = 384000 bytes per
        // second, so 38400 bytes are 100 ms.
        QTest::newRow("extensible, float sub-format")
            << Riff(Extensible(3, 2, 48000, 32) + Chunk("data", Sound(38400))) << 3 << 2 << 48000
            << 32 << qint64(38400) << qint64(100);
        // A fact chunk sits between format and data; 8000 bytes at 8000 bytes per second are 1000
        // ms.
        QTest::newRow("µ-law") << Riff(Chunk("fmt ", Fmt(7, 1, 8000, 8) + U16(0)) +
                                       Chunk("fact", U32(8000)) + Chunk("data", Sound(8000)))
                               << 7 << 1 << 8000 << 8 << qint64(8000) << qint64(1000);
        // Blocks of 512 bytes at an average of 11155 bytes per second: 22310 bytes are 2 s.
        QTest::newRow("compressed: length from the average rate")
            << Riff(Chunk("fmt ", Fmt(2, 1, 22050, 4, 512, 11155)) + Chunk("data", Sound(22310)))
            << 2 << 1 << 22050 << 4 << qint64(22310) << qint64(2000);
        // The byte rate field at offset 8 (tag 2 + channels 2 + rate 4) is overwritten with zero,
        // since Fmt would replace a zero argument; the data size is still read but no length is
        // given.
        QTest::newRow("compressed without an average rate")
            << Riff(Chunk("fmt ", Fmt(2, 1, 22050, 4, 512, 1).replace(8, 4, U32(0))) +
                    Chunk("data", Sound(2048)))
            << 2 << 1 << 22050 << 4 << qint64(2048) << qint64(-1);
        // The data size comes from ds64, so the LIST after the data is not counted.
        QTest::newRow("RF64: data size from ds64")
            << Rf64(Ds64(1764) + CdFmt() + Claiming("data", 0xFFFFFFFF, Sound(1764)) +
                    Chunk("LIST", Sound(100)))
            << 1 << 2 << 44100 << 16 << qint64(1764) << qint64(10);
        // A ds64 data size of 0 runs to the end: 17640 bytes, 100 ms.
        QTest::newRow("RF64 still being written: ds64 size 0")
            << Rf64(Ds64(0) + CdFmt() + Claiming("data", 0xFFFFFFFF, Sound(17640))) << 1 << 2
            << 44100 << 16 << qint64(17640) << qint64(100);
        // 5 << 32 bytes is far past the end and is cut to the 1764 present.
        QTest::newRow("RF64 whose ds64 claims more than the file holds")
            << Rf64(Ds64(quint64(5) << 32) + CdFmt() + Claiming("data", 0xFFFFFFFF, Sound(1764)))
            << 1 << 2 << 44100 << 16 << qint64(1764) << qint64(10);
        // With no ds64, the data runs to the end.
        QTest::newRow("RF64 without ds64")
            << Rf64(CdFmt() + Claiming("data", 0xFFFFFFFF, Sound(1764))) << 1 << 2 << 44100 << 16
            << qint64(1764) << qint64(10);
        QTest::newRow("BW64") << Rf64(Ds64(1764) + CdFmt() + Chunk("data", Sound(1764)), "BW64")
                              << 1 << 2 << 44100 << 16 << qint64(1764) << qint64(10);
        // With no data chunk the header is still returned, with neither a data size nor a length.
        QTest::newRow("header alone, no data chunk yet")
            << Riff(CdFmt()) << 1 << 2 << 44100 << 16 << qint64(-1) << qint64(-1);
        QTest::newRow("cut inside the data chunk's header")
            << Riff(CdFmt()) + "da" << 1 << 2 << 44100 << 16 << qint64(-1) << qint64(-1);
        // A size of 0 on an empty final chunk gives 0 bytes and 0 ms, not an unknown size.
        QTest::newRow("empty data chunk at the very end")
            << Riff(CdFmt() + Claiming("data", 0, "")) << 1 << 2 << 44100 << 16 << qint64(0)
            << qint64(0);
    }
    // QBuffer reads the row's bytes as a device, as a file would be read.
    void readsTheSoundOfAwkwardHeaders() {
        QFETCH(QByteArray, file);
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const std::optional<WavHeader> header = ReadWavHeader(buffer);
        QVERIFY(header);
        QTEST(header->formatTag, "tag");
        QTEST(header->channels, "channels");
        QTEST(header->samplesPerSecond, "rate");
        QTEST(header->bitsPerSample, "bits");
        QTEST(header->dataBytes.value_or(-1), "dataBytes");
        QTEST(header->Milliseconds().value_or(-1), "milliseconds");
    }

    // Every row must make ReadWavHeader return nothing.
    void refusesWhatIsNotAReadableWav_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("RIFF and nothing more") << QByteArray("RIFF");
        // The form type is "AVI " rather than "WAVE".
        QTest::newRow("RIFF of another kind") << QByteArray("RIFF") + U32(100) + "AVI " + CdFmt();
        QTest::newRow("MP3") << QByteArray("ID3\x04\0\0\0\0\0\x0f", 10) + Sound(200);
        QTest::newRow("text called .wav") << QByteArray("these are not the sounds\n");
        // 12 bytes of RIFF header and 8 of chunk header, then only 10 of the 16 format bytes.
        QTest::newRow("cut in the format chunk") << Riff(CdFmt()).left(12 + 8 + 10);
        // A 12-byte format body is shorter than the 16 plain fields.
        QTest::newRow("format chunk too short")
            << Riff(Chunk("fmt ", Fmt(1, 2, 44100, 16).left(12)) + Chunk("data", Sound(100)));
        QTest::newRow("no channels")
            << Riff(Chunk("fmt ", Fmt(1, 0, 44100, 16)) + Chunk("data", Sound(100)));
        // The block align and byte rate are given explicitly, so only the rate is zero.
        QTest::newRow("no sample rate")
            << Riff(Chunk("fmt ", Fmt(1, 2, 0, 16, 4, 1)) + Chunk("data", Sound(100)));
        QTest::newRow("no format chunk") << Riff(Chunk("data", Sound(100)));
        // Data of unknown size runs to the end, so the format after it can never be reached.
        QTest::newRow("sound of unknown size before the format")
            << Riff(Claiming("data", 0, Sound(100)) + CdFmt());
        // Jumping over the 1 MiB the LIST claims lands past the end before any format.
        QTest::newRow("chunk claiming more than the file before the format")
            << Riff(Claiming("LIST", 1 << 20, Sound(10)) + CdFmt() + Chunk("data", Sound(100)));
        // 5000 empty chunks before the format are expected to be refused, so the reader limits how
        // many chunks it walks.
        QTest::newRow("thousands of empty chunks")
            << Riff(Chunk("JUNK", "").repeated(5000) + CdFmt() + Chunk("data", Sound(100)));
    }
    void refusesWhatIsNotAReadableWav() {
        QFETCH(QByteArray, file);
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QVERIFY(!ReadWavHeader(buffer));
    }
};

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestWavHeader)
#include "tst_wavheader.moc"
