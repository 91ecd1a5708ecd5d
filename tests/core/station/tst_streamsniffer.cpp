// What a station sends, told from its first bytes and its Content-Type.
#include "core/station/streamsniffer.h"
#include "streambytes.h"

#include <QTest>

using namespace streambytes;
using Verdict = StreamSniff::Verdict;

// Registers both enums with the meta-type system; QTest::addColumn and QFETCH cannot carry a type
// without this.
Q_DECLARE_METATYPE(StreamSniff::Verdict)
Q_DECLARE_METATYPE(StreamCodec)

class StreamSnifferTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row gives the first bytes, the Content-Type, whether the stream has ended, the expected
    // verdict and, for audio, the file ending of the codec; rows with any other verdict leave the
    // ending empty.
    void streamsAreToldApart_data() {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<QString>("ending");
        // A single MPEG frame alone is expected to give NeedMore, so the audio rows use two frames
        // in a row.
        const QByteArray mp3 = Mp3Frame() + Mp3Frame(true);
        // The rows built from this noise expect a final verdict rather than NeedMore, so at
        // kSniffLimit bytes the sniffer is expected to stop waiting and decide by the
        // Content-Type.
        const QByteArray noise(kSniffLimit, 'n');
        QTest::newRow("MPEG audio, whatever the server calls it")
            << mp3 << QByteArray("application/octet-stream") << false << Verdict::Audio << "mp3";
        // The ten-byte ID3v2 header's size field claims two bytes, the "zz" body; the four bytes
        // after the tag are no frame, so the sniffer must skip the tag and then look for frame
        // sync past the torn bytes.
        QTest::newRow("MPEG audio after an ID3v2 tag and a torn frame")
            << QByteArray("ID3\x04\0\0\0\0\0\x02zz", 12) + "torn" + mp3 << QByteArray() << false
            << Verdict::Audio << "mp3";
        QTest::newRow("one MPEG frame is not enough")
            << Mp3Frame() << QByteArray("audio/mpeg") << false << Verdict::NeedMore << "";
        // Here the size field claims more than the ten header bytes given, and the stream has not
        // ended, so no verdict can be reached yet.
        QTest::newRow("an ID3v2 tag not whole yet")
            << QByteArray("ID3\x04\0\0\0\0\x10\0", 10) << QByteArray("audio/mpeg") << false
            << Verdict::NeedMore << "";
        // The bytes win over the header: ADTS frames served as audio/mpeg are taken as AAC.
        QTest::newRow("ADTS, though called MPEG")
            << Adts(200) + Adts(210) << QByteArray("audio/mpeg") << false << Verdict::Audio
            << "aac";
        QTest::newRow("Ogg Opus") << OpusHead() << QByteArray("application/ogg") << false
                                  << Verdict::Audio << "opus";
        QTest::newRow("Ogg Vorbis")
            << OggPage(0x02, QByteArray("\x01vorbis", 7) + QByteArray(23, '\0'), 0) << QByteArray()
            << false << Verdict::Audio << "ogg";
        QTest::newRow("FLAC in Ogg") << OggPage(0x02,
                                                QByteArray("\x7f"
                                                           "FLAC\x01\0",
                                                           7) +
                                                    QByteArray(44, '\0'),
                                                0)
                                     << QByteArray("audio/ogg") << false << Verdict::Audio << "ogg";
        QTest::newRow("unknown bytes of AAC+ by the Content-Type")
            << noise << QByteArray("audio/aacp") << false << Verdict::Audio << "aac";
        // Content-Type matching is expected to ignore parameters and letter case, as the Opus row
        // also shows.
        QTest::newRow("unknown bytes of Ogg by the Content-Type")
            << noise << QByteArray("application/ogg; charset=x") << false << Verdict::Audio
            << "ogg";
        QTest::newRow("unknown bytes of Opus by the Content-Type")
            << noise << QByteArray("Audio/Opus") << false << Verdict::Audio << "opus";
        QTest::newRow("unknown bytes of an unknown type")
            << noise << QByteArray("application/octet-stream") << false << Verdict::NotAudio << "";
        // An audio Content-Type does not rescue markup or a playlist; these bytes give NotAudio.
        QTest::newRow("a web page served as audio")
            << QByteArray("<!DOCTYPE html><html>") << QByteArray("audio/mpeg") << false
            << Verdict::NotAudio << "";
        QTest::newRow("a PLS playlist")
            << QByteArray("[playlist]\nFile1=http://x/\n") << QByteArray("audio/x-scpls") << false
            << Verdict::NotAudio << "";
        QTest::newRow("plain text")
            << QByteArray("hello") << QByteArray("text/plain") << false << Verdict::NotAudio << "";
        // An #EXTM3U header alone cannot yet tell HLS from a plain list, so the sniffer waits;
        // once the stream has ended with no HLS tags, the list counts as NotAudio.
        QTest::newRow("an M3U list whose tags are still to come")
            << QByteArray("#EXTM3U\n") << QByteArray("audio/x-mpegurl") << false
            << Verdict::NeedMore << "";
        QTest::newRow("an M3U list that ended without HLS tags")
            << QByteArray("#EXTM3U\nhttp://x/a.mp3\n") << QByteArray("audio/x-mpegurl") << true
            << Verdict::NotAudio << "";
        QTest::newRow("HLS") << QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXTINF:6,\na.aac\n")
                             << QByteArray("application/vnd.apple.mpegurl") << false << Verdict::Hls
                             << "";
        // An ended stream with no bytes at all is judged by its Content-Type alone.
        QTest::newRow("nothing at all")
            << QByteArray() << QByteArray("audio/mpeg") << true << Verdict::Audio << "mp3";
    }
    void streamsAreToldApart() {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, ended);
        QFETCH(Verdict, verdict);
        QFETCH(QString, ending);
        const StreamSniff sniff = SniffStream(start, contentType, ended);
        QCOMPARE(sniff.verdict, verdict);
        // Only audio verdicts carry a codec worth checking.
        if (verdict == Verdict::Audio)
            QCOMPARE(FileEndingOf(sniff.codec), ending);
    }
};

// No application object is needed, so QTEST_APPLESS_MAIN runs the slots without one.
QTEST_APPLESS_MAIN(StreamSnifferTest)
#include "tst_streamsniffer.moc"
