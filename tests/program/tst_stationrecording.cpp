// The real program recording a station as it is broadcast from a loopback
// radio of the test's own, with no audio server at all: one file per title,
// named after it, each a whole MP3 with its tags, the stream's bytes in the
// files exactly as the server sent them; a dropped connection going on in a
// new file; and a run killed midway leaving its finished files whole and
// the one under way to the next run.
#include "platform/loopbackstation.h"
#include "program/installation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>

namespace {

// No sound server is reachable: the station needs none.
const QMap<QString, QString> kNoSound{{"PULSE_SERVER", "unix:/nonexistent/native"},
                                      {"QT_QPA_PLATFORM", "offscreen"}};
constexpr int kMetaInterval = 8000;
// 128 kbit/s sent at twice its pace: a title of 48 kB lasts 1.5 s.
constexpr int kBytesPerSecond = 32000;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stream's bytes of a saved file: without the ID3v2 tag it begins with.
QByteArray StreamBytes(const QString& path) {
    const QByteArray bytes = ReadAll(path);
    if (bytes.size() < 10 || !bytes.startsWith("ID3"))
        return {};
    const auto size = [&](int i) { return int(quint8(bytes[i]) & 0x7f); };
    const int tag = 10 + (size(6) << 21 | size(7) << 14 | size(8) << 7 | size(9));
    return bytes.mid(tag);
}

// What ffprobe reads of one entry ("stream=codec_name", "format_tags=artist");
// empty when it cannot read the file or finds an error.
QString ProbeEntry(const QString& path, const QString& entry) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", entry, "-of", "csv=p=0", path});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0 ||
        !probe.readAllStandardError().isEmpty())
        return {};
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

// "codec|artist|album", the album being the station's name.
QString Probe(const QString& path) {
    return ProbeEntry(path, "stream=codec_name") + '|' + ProbeEntry(path, "format_tags=artist") +
           '|' + ProbeEntry(path, "format_tags=album");
}

// Whether the whole file decodes without an error.
bool Decodes(const QString& path) {
    QProcess decode;
    decode.start("ffmpeg", {"-v", "error", "-nostdin", "-i", path, "-f", "null", "-"});
    return decode.waitForFinished(60000) && decode.exitCode() == 0 &&
           decode.readAllStandardError().isEmpty();
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 90000) {
    QElapsedTimer waiting;
    waiting.start();
    while (!done()) {
        if (waiting.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// The loopback radio: a tone as plain MP3 frames (no tag, no Xing frame),
// looped, with titles at the stream offsets given.
class Radio {
  public:
    bool Start(const QStringList& titles, const QStringList& more = {}) {
        const QString song = dir_.filePath("song.mp3");
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-v",
                                "error",
                                "-nostdin",
                                "-f",
                                "lavfi",
                                "-i",
                                "sine=frequency=440:sample_rate=44100:duration=20",
                                "-ac",
                                "2",
                                "-c:a",
                                "libmp3lame",
                                "-b:a",
                                "128k",
                                "-id3v2_version",
                                "0",
                                "-write_xing",
                                "0",
                                "-f",
                                "mp3",
                                song});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
            return false;
        QDir(dir_.path()).mkpath("log");
        QStringList arguments{"--file",    song,
                              "--metaint", QString::number(kMetaInterval),
                              "--rate",    QString::number(kBytesPerSecond),
                              "--log-dir", log("")};
        for (const QString& title : titles)
            arguments << "--title" << title;
        server_ = std::make_unique<LoopbackStation>(arguments + more);
        if (server_->Port() == 0)
            qWarning("%s", qPrintable(server_->Failure()));
        return server_->Port() != 0;
    }
    QString address() const { return server_->Address("/stream"); }
    QString log(const QString& name) const { return dir_.filePath("log/" + name); }
    // The offsets at which the server sent each title on a connection.
    QList<qint64> TitleOffsets(int connection) const {
        QList<qint64> offsets;
        for (const QByteArray& line :
             ReadAll(log(QStringLiteral("connection-%1.titles").arg(connection))).split('\n')) {
            if (!line.isEmpty())
                offsets << line.split('\t').first().toLongLong();
        }
        return offsets;
    }

  private:
    QTemporaryDir dir_;
    std::unique_ptr<LoopbackStation> server_;
};

// The files saved, by name in code-point order (no locale's): the order
// they were saved in is the test's to know, not their times' (a save may
// touch a file after a later one).
QStringList Saved(const Installation& installation) {
    QStringList names =
        QDir(installation.recordings()).entryList({"*.mp3"}, QDir::Files, QDir::NoSort);
    std::sort(names.begin(), names.end());
    return names;
}

// Ends the run as logout would, and waits for it to save.
bool Terminate(QProcess& program) {
    ::kill(pid_t(program.processId()), SIGTERM);
    return program.waitForFinished(60000) && program.exitStatus() == QProcess::NormalExit;
}

} // namespace

class TestStationRecording : public QObject {
    Q_OBJECT

  private slots:
    // Three titles: the first and the last incomplete, each cut where its
    // title's first frame begins, the files joined the bytes the server sent.
    void aStationIsSavedOneFilePerTitle() {
        Radio radio;
        QVERIFY(
            radio.Start({"0:Artist A - One", "48000:Artist B - Two", "96000:Artist C - Th/ree"}));
        Installation installation(QByteArray{});
        QVERIFY(installation.ok());
        QProcess program;
        installation.Start(program, kNoSound,
                           {"--record", "--no-window", "--stream", radio.address(), "--output",
                            installation.recordings()});
        QVERIFY2(WaitFor([&] { return Saved(installation).size() >= 2; }),
                 qPrintable(installation.Errors()));
        QVERIFY(Terminate(program));
        QCOMPARE(program.exitCode(), 0);

        const QStringList names{"Artist A - One (incomplete).mp3", "Artist B - Two.mp3",
                                "Artist C - Th ree (incomplete).mp3"};
        QCOMPARE(Saved(installation), names);
        const QStringList tags{"mp3|Artist A|Loopback Radio", "mp3|Artist B|Loopback Radio",
                               "mp3|Artist C|Loopback Radio"};
        QByteArray joined;
        QList<qint64> cuts;
        for (int i = 0; i < names.size(); ++i) {
            const QString path = QDir(installation.recordings()).filePath(names[i]);
            QCOMPARE(Probe(path), tags[i]);
            QVERIFY2(Decodes(path), qPrintable(names[i]));
            const QByteArray bytes = StreamBytes(path);
            QVERIFY(!bytes.isEmpty());
            joined += bytes;
            cuts << joined.size();
        }
        const QByteArray sent = ReadAll(radio.log("connection-1.bytes"));
        QVERIFY(sent.size() >= joined.size());
        QVERIFY2(sent.startsWith(joined), "the files hold other bytes than the server sent");
        // Each title begins with the first frame at or after where it was
        // sent: less than one frame (at most 1441 bytes at 128 kbit/s) later.
        const QList<qint64> offsets = radio.TitleOffsets(1);
        QVERIFY(offsets.size() >= 3);
        for (int i = 1; i < 3; ++i) {
            QVERIFY2(
                cuts[i - 1] >= offsets[i] && cuts[i - 1] < offsets[i] + 1441,
                qPrintable(
                    QStringLiteral("cut at %1, title at %2").arg(cuts[i - 1]).arg(offsets[i])));
        }
    }

    // The server drops the connection; the program says so, connects again
    // and goes on in a new file, nothing of either connection lost but the
    // frame the drop cut in two.
    void aDroppedConnectionGoesOnInANewFile() {
        Radio radio;
        QVERIFY(radio.Start({"0:Artist A - One"}, {"--drop-after", "40000"}));
        Installation installation(QByteArray{});
        QProcess program;
        installation.Start(program, kNoSound,
                           {"--record", "--no-window", "--stream", radio.address(), "--output",
                            installation.recordings()});
        QVERIFY2(WaitFor([&] {
                     return Saved(installation).size() >= 1 &&
                            QFileInfo(radio.log("connection-2.bytes")).size() > 20000;
                 }),
                 qPrintable(installation.Errors()));
        QVERIFY(Terminate(program));
        const QStringList names{"Artist A - One (incomplete).mp3",
                                "Artist A - One (incomplete) (2).mp3"};
        QCOMPARE(Saved(installation), (QStringList{names[1], names[0]}));
        QVERIFY2(installation.Errors().contains("connection to the station was lost"),
                 qPrintable(installation.Errors()));
        const QByteArray first = StreamBytes(QDir(installation.recordings()).filePath(names[0]));
        const QByteArray second = StreamBytes(QDir(installation.recordings()).filePath(names[1]));
        // All the first connection sent, but a frame the drop tore.
        const QByteArray dropped = ReadAll(radio.log("connection-1.bytes"));
        QVERIFY(dropped.startsWith(first));
        QVERIFY2(
            dropped.size() - first.size() < 1441,
            qPrintable(QStringLiteral("%1 of %2 bytes").arg(first.size()).arg(dropped.size())));
        QVERIFY(!second.isEmpty());
        QVERIFY(ReadAll(radio.log("connection-2.bytes")).startsWith(second));
    }

    // Killed midway: the files of titles that ended are whole; the one under
    // way is saved by the next run, playable, its bytes those that followed.
    void aKilledRunLeavesItsFilesWholeAndTheRestToTheNextRun() {
        Radio radio;
        QVERIFY(radio.Start({"0:Artist A - One", "48000:Artist B - Two"}));
        Installation installation(QByteArray{});
        QProcess program;
        installation.Start(program, kNoSound,
                           {"--record", "--no-window", "--stream", radio.address(), "--output",
                            installation.recordings()});
        QVERIFY2(WaitFor([&] { return Saved(installation).size() >= 1; }),
                 qPrintable(installation.Errors()));
        QTest::qWait(2500); // a second or two of the next title, flushed
        ::kill(pid_t(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished(30000));
        const QString first =
            QDir(installation.recordings()).filePath("Artist A - One (incomplete).mp3");
        QCOMPARE(Saved(installation), QStringList{QFileInfo(first).fileName()});
        QVERIFY(Decodes(first));
        const QByteArray sent = ReadAll(radio.log("connection-1.bytes"));
        const QByteArray firstBytes = StreamBytes(first);
        QVERIFY(sent.startsWith(firstBytes));

        // The next run, a short one, saves what the killed one left.
        QProcess next;
        installation.Start(next, kNoSound,
                           {"--record", "--no-window", "--minutes", "0.05", "--stream",
                            radio.address(), "--output", installation.recordings()});
        QVERIFY(next.waitForFinished(120000));
        const QStringList recovered =
            QDir(installation.recordings()).entryList({"*_recovered.mp3"}, QDir::Files);
        QVERIFY2(recovered.size() == 1, qPrintable(installation.Errors()));
        const QString path = QDir(installation.recordings()).filePath(recovered.first());
        QVERIFY(Decodes(path));
        const QByteArray rest = StreamBytes(path);
        QVERIFY2(rest.size() > 16000, qPrintable(QString::number(rest.size())));
        QVERIFY(sent.mid(firstBytes.size()).startsWith(rest.left(rest.size() - 1441)));
    }
};

QTEST_GUILESS_MAIN(TestStationRecording)
#include "tst_stationrecording.moc"
