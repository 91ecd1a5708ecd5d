// Recording a station's own bytes: real MP3, AAC and Ogg streams made by
// ffmpeg, handed over by a stand-in byte source in pieces that cut frames,
// with titles inside frames. Each part must decode, the parts' stream bytes
// joined must be the stream, the names must follow the titles; a dropped
// connection goes on in a new part; a killed recorder leaves parts that the
// next start recovers playable. Then the same against the loopback radio.
#include "platform/linux/scratch/unsavedscratchfiles.h"
#include "platform/linux/station/stationbytesource.h"
#include "platform/linux/station/stationcapture.h"
#include "platform/loopbackstation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

constexpr int kWaitMs = 30000;

class FakeByteSource : public StationByteSource {
    Q_OBJECT

  public:
    void Open(const QUrl& address) override { opened = address; }
    void Close() override { closed = true; }

    QUrl opened;
    bool closed = false;
};

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What ffmpeg says: its error lines (empty: none), and KEY=value lines.
struct Probe {
    QString errors;
    QMap<QString, QString> fields;
};

QString Run(const QString& program, const QStringList& arguments, QString* errors = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kWaitMs))
        return QStringLiteral("%1 did not finish").arg(program);
    if (errors)
        *errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return QString::fromUtf8(process.readAllStandardOutput());
}

Probe ProbeFile(const QString& path) {
    Probe probe;
    const QString out = Run("ffprobe",
                            {"-v", "error", "-show_entries",
                             "stream=codec_name:format=duration:format_tags=artist,title", "-of",
                             "default=nw=1", path},
                            &probe.errors);
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
        probe.fields.insert(line.section('=', 0, 0).remove("TAG:"), line.section('=', 1));
    // Decoding it all tells what reading its head does not.
    QString decodeErrors;
    Run("ffmpeg", {"-v", "error", "-i", path, "-f", "null", "-"}, &decodeErrors);
    probe.errors += decodeErrors;
    return probe;
}

// The stream's own bytes of a part: without the ID3v2 tag at its head.
QByteArray StreamBytes(const QByteArray& file) {
    if (!file.startsWith("ID3") || file.size() < 10)
        return file;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (file[i] & 0x7F);
    return file.mid(10 + size);
}

// A capture on stand-in sources, and what it reports.
struct Rig {
    // `real`: the real sources over the network, at `address`.
    explicit Rig(bool split = true, const QString& real = {}) {
        StationCapture::Options options;
        options.scratchFolder = scratch.path();
        if (real.isEmpty())
            options.sources = [this](StationCapture::Transport) {
                auto source = std::make_unique<FakeByteSource>();
                fakes.append(source.get());
                return source;
            };
        else
            address = real;
        capture = std::make_unique<StationCapture>(options);
        QObject::connect(capture.get(), &CapturePort::reported,
                         [this](const CaptureEvent& event) { events.append(event); });
        RecordingPlan plan;
        plan.station = StationSource{address, split};
        plan.tags.station = "Test Radio";
        opened = capture->OpenRecording(plan, {});
    }

    QList<CaptureEvent> Of(CaptureEvent::Kind kind) const {
        QList<CaptureEvent> found;
        for (const CaptureEvent& event : events)
            if (event.kind == kind)
                found.append(event);
        return found;
    }

    // Hands the stream over as a source does: in pieces of `piece` bytes,
    // each title once the bytes before it have gone.
    static void Feed(FakeByteSource* source, const QByteArray& stream,
                     QList<std::pair<qint64, QString>> titles, qint64 piece = 1000) {
        qint64 at = 0;
        while (at < stream.size() || !titles.isEmpty()) {
            if (!titles.isEmpty() && titles.first().first <= at) {
                const auto [offset, title] = titles.takeFirst();
                emit source->title(offset, title);
                continue;
            }
            qint64 end = std::min(stream.size(), at + piece);
            if (!titles.isEmpty())
                end = std::min(end, titles.first().first);
            emit source->bytes(stream.mid(at, end - at));
            at = end;
        }
    }

    // Stops and saves the part under way as `name` in the scratch folder.
    QString StopAndSave(const QString& name) {
        capture->Stop();
        QSignalSpy saved(capture.get(), &CapturePort::saveFinished);
        const QString path = QDir(scratch.path()).filePath(name);
        capture->Save(path);
        if (saved.isEmpty() || saved.first().first().value<CaptureError>() != CaptureError::None)
            return {};
        return path;
    }

    QString address = "http://127.0.0.1:9/stream";
    QTemporaryDir scratch;
    QList<QPointer<FakeByteSource>> fakes;
    std::unique_ptr<StationCapture> capture;
    QList<CaptureEvent> events;
    CaptureError opened = CaptureError::None;
};

} // namespace

class StationCaptureTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir streams_;

    QString Stream(const QString& name) const { return QDir(streams_.path()).filePath(name); }

    // `seconds` of a tone in `codec`, the way a station would send it.
    bool Make(const QString& name, const QStringList& codec, int seconds = 8,
              const QStringList& extra = {}) {
        QString errors;
        Run("ffmpeg",
            QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                        QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-ac", "2"} +
                codec + extra + QStringList{Stream(name)},
            &errors);
        return errors.isEmpty() && QFileInfo(Stream(name)).size() > 0;
    }

  private slots:
    void initTestCase() {
        QVERIFY(streams_.isValid());
        QVERIFY(Make("tone.mp3", {"-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0",
                                  "-id3v2_version", "0", "-f", "mp3"}));
        QVERIFY(Make("tone.aac", {"-c:a", "aac", "-b:a", "96k", "-f", "adts"}));
        // Chained Ogg: two streams one after the other, each with its comments.
        for (const QString codec : {"libvorbis", "libopus"}) {
            const QString ending = codec == "libopus" ? "opus" : "ogg";
            QVERIFY(Make("one." + ending, {"-c:a", codec, "-f", "ogg"}, 5,
                         {"-metadata", "ARTIST=Band One", "-metadata", "TITLE=First"}));
            QVERIFY(Make("two." + ending, {"-c:a", codec, "-f", "ogg", "-serial_offset", "1000"}, 5,
                         {"-metadata", "ARTIST=Band Two", "-metadata", "TITLE=Second"}));
            QFile chained(Stream("tone." + ending));
            QVERIFY(chained.open(QIODevice::WriteOnly));
            chained.write(Contents(Stream("one." + ending)) + Contents(Stream("two." + ending)));
        }
    }

    void aPlanWithoutAStationIsRefused() {
        StationCapture capture;
        QCOMPARE(capture.OpenRecording(RecordingPlan{}, {}), CaptureError::UnsupportedFormat);
        QCOMPARE(capture.Start(), CaptureError::NotReady);
    }

    void partsFollowTheTitlesAndJoinIntoTheStream_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<bool>("titled"); // the station sends titles
        QTest::addColumn<QStringList>("names");
        QTest::newRow("MP3") << "tone.mp3" << QByteArray("audio/mpeg") << "mp3" << true
                             << QStringList{"Artist A - Song One (incomplete)",
                                            "Artist B - Song Two",
                                            "Artist C - Song Three (incomplete)"};
        QTest::newRow("AAC") << "tone.aac" << QByteArray("audio/aacp") << "aac" << true
                             << QStringList{"Artist A - Song One (incomplete)",
                                            "Artist B - Song Two",
                                            "Artist C - Song Three (incomplete)"};
        QTest::newRow("Ogg Vorbis chains")
            << "tone.ogg" << QByteArray("application/ogg") << "vorbis" << false
            << QStringList{"Band One - First (incomplete)", "Band Two - Second (incomplete)"};
        QTest::newRow("Ogg Opus chains")
            << "tone.opus" << QByteArray("audio/ogg") << "opus" << false
            << QStringList{"Band One - First (incomplete)", "Band Two - Second (incomplete)"};
    }
    void partsFollowTheTitlesAndJoinIntoTheStream() {
        QFETCH(QString, file);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, codec);
        QFETCH(bool, titled);
        QFETCH(QStringList, names);
        const QByteArray stream = Contents(Stream(file));
        const QString ending = QFileInfo(file).suffix();
        // Titles inside frames: none of these offsets is a frame's start.
        const qint64 second = stream.size() * 4 / 10 + 3;
        const qint64 third = stream.size() * 7 / 10 + 1;
        QList<std::pair<qint64, QString>> titles;
        if (titled)
            titles = {{stream.size() / 10 + 5, "Artist A - Song One"},
                      {second, "Artist B - Song Two"},
                      {third, "Artist C - Song Three"}};

        Rig rig;
        QCOMPARE(rig.opened, CaptureError::None);
        QCOMPARE(rig.capture->Start(), CaptureError::None);
        QCOMPARE(rig.fakes.size(), 1);
        QCOMPARE(rig.fakes[0]->opened, QUrl(rig.address));
        emit rig.fakes[0]->answered(200, contentType, "Icy Name");
        Rig::Feed(rig.fakes[0], stream, titles);
        const qsizetype ended = names.size() - 1;
        QTRY_COMPARE_WITH_TIMEOUT(rig.Of(CaptureEvent::Kind::PartEnded).size(), ended, kWaitMs);
        const QString last = rig.StopAndSave("last." + ending);
        QVERIFY(!last.isEmpty());
        QTest::qWait(50); // events still queued would show below

        const QList<CaptureEvent> parts = rig.Of(CaptureEvent::Kind::PartEnded);
        QCOMPARE(parts.size(), ended);
        QStringList found;
        QStringList paths;
        for (const CaptureEvent& part : parts) {
            found << part.name;
            paths << part.path;
            QCOMPARE(part.ending, ending);
            QVERIFY(part.started <= part.ended);
        }
        const CaptureEvent started = rig.Of(CaptureEvent::Kind::PartStarted).last();
        found << started.name;
        QCOMPARE(started.ending, ending);
        paths << last;
        QCOMPARE(found, names);

        QByteArray joined;
        for (const QString& path : paths) {
            const Probe probe = ProbeFile(path);
            QVERIFY2(probe.errors.isEmpty(), qPrintable(path + ": " + probe.errors));
            QCOMPARE(probe.fields.value("codec_name"), codec);
            QVERIFY2(probe.fields.value("duration").toDouble() > 0, qPrintable(path));
            joined += StreamBytes(Contents(path));
        }
        QVERIFY(joined == stream);
        if (titled) {
            // Each part begins at the first frame after its title.
            const qint64 firstPart = StreamBytes(Contents(paths[0])).size();
            const qint64 twoParts = firstPart + StreamBytes(Contents(paths[1])).size();
            QVERIFY2(firstPart >= second && firstPart < second + 1500,
                     qPrintable(QString::number(firstPart)));
            QVERIFY2(twoParts >= third && twoParts < third + 1500,
                     qPrintable(QString::number(twoParts)));
            const Probe middle = ProbeFile(paths[1]);
            QCOMPARE(middle.fields.value("artist"), "Artist B");
            QCOMPARE(middle.fields.value("title"), "Song Two");
        }
    }

    void oneFileWithoutSplitting() {
        const QByteArray stream = Contents(Stream("tone.mp3"));
        Rig rig(false);
        QCOMPARE(rig.capture->Start(), CaptureError::None);
        emit rig.fakes[0]->answered(200, "audio/mpeg", {});
        Rig::Feed(rig.fakes[0], stream, {{100, "A - a"}, {stream.size() / 2, "B - b"}}, 777);
        const QString last = rig.StopAndSave("all.mp3");
        QVERIFY(!last.isEmpty());
        QTest::qWait(50);
        QVERIFY(rig.Of(CaptureEvent::Kind::PartEnded).isEmpty());
        QCOMPARE(rig.Of(CaptureEvent::Kind::PartStarted).last().name, QString());
        QVERIFY(StreamBytes(Contents(last)) == stream);
    }

    void pausingDropsWholeFrames() {
        const QByteArray stream = Contents(Stream("tone.mp3"));
        const qint64 third = stream.size() / 3;
        Rig rig;
        QCOMPARE(rig.capture->Start(), CaptureError::None);
        emit rig.fakes[0]->answered(200, "audio/mpeg", {});
        Rig::Feed(rig.fakes[0], stream.left(third), {});
        QCOMPARE(rig.capture->Pause(), CaptureError::None);
        Rig::Feed(rig.fakes[0], stream.mid(third, third), {});
        QCOMPARE(rig.capture->Resume(), CaptureError::None);
        Rig::Feed(rig.fakes[0], stream.mid(2 * third), {});
        const QString last = rig.StopAndSave("paused.mp3");
        QVERIFY(!last.isEmpty());
        const QByteArray saved = StreamBytes(Contents(last));
        // The stream's start and its end, about a third left out between.
        qint64 same = 0;
        while (same < saved.size() && saved[same] == stream[same])
            ++same;
        QVERIFY(same > third - 1500 && same <= third);
        QVERIFY(stream.endsWith(saved.mid(same)));
        QVERIFY(qAbs(stream.size() - saved.size() - third) < 1500);
        const Probe probe = ProbeFile(last);
        QVERIFY2(probe.errors.isEmpty(), qPrintable(probe.errors));
    }

    void aDroppedConnectionGoesOnInANewPart() {
        const QByteArray stream = Contents(Stream("tone.mp3"));
        Rig rig;
        QCOMPARE(rig.capture->Start(), CaptureError::None);
        emit rig.fakes[0]->answered(200, "audio/mpeg", {});
        Rig::Feed(rig.fakes[0], stream.left(stream.size() / 2), {{0, "A - a"}});
        emit rig.fakes[0]->failed("Connection reset by peer");
        QTRY_COMPARE_WITH_TIMEOUT(rig.Of(CaptureEvent::Kind::ConnectionLost).size(), 1, kWaitMs);
        const CaptureEvent lost = rig.Of(CaptureEvent::Kind::ConnectionLost).first();
        QCOMPARE(lost.reason, "Connection reset by peer");
        QCOMPARE(lost.retryMs, 1000);
        QCOMPARE(rig.Of(CaptureEvent::Kind::PartEnded).size(), 1);
        const CaptureEvent first = rig.Of(CaptureEvent::Kind::PartEnded).first();
        QCOMPARE(first.name, "A - a (incomplete)");

        // Tried again after the wait, on a new connection that joins mid-frame.
        QTRY_COMPARE_WITH_TIMEOUT(rig.fakes.size(), 2, kWaitMs);
        emit rig.fakes[1]->answered(200, "audio/mpeg", {});
        Rig::Feed(rig.fakes[1], stream.mid(stream.size() / 2 + 10), {{0, "A - a"}});
        QTRY_COMPARE_WITH_TIMEOUT(rig.Of(CaptureEvent::Kind::ConnectionBack).size(), 1, kWaitMs);
        QVERIFY(rig.Of(CaptureEvent::Kind::ConnectionBack).first().gapMs > 0);
        const QString last = rig.StopAndSave("after.mp3");
        QVERIFY(!last.isEmpty());
        QTest::qWait(50);
        QCOMPARE(rig.Of(CaptureEvent::Kind::PartEnded).size(), 1);
        QCOMPARE(rig.Of(CaptureEvent::Kind::PartStarted).last().name, "A - a (incomplete)");
        for (const QString& path : {first.path, last}) {
            const Probe probe = ProbeFile(path);
            QVERIFY2(probe.errors.isEmpty(), qPrintable(probe.errors));
            QVERIFY(probe.fields.value("duration").toDouble() > 0);
        }
        // The new part holds the second connection's frames, its torn start dropped.
        const QByteArray after = StreamBytes(Contents(last));
        QVERIFY(stream.endsWith(after));
        QVERIFY(after.size() > stream.size() / 2 - 1500);
    }

    void whatIsNoStreamGoesToThePlaylistResolver() {
        Rig rig;
        QCOMPARE(rig.capture->Start(), CaptureError::None);
        emit rig.fakes[0]->answered(200, "text/html", {});
        emit rig.fakes[0]->bytes("<html><body>Not here</body></html>");
        // Read as a playlist from the same (closed) port, it fails, and the
        // capture tries again later.
        QTRY_COMPARE_WITH_TIMEOUT(rig.Of(CaptureEvent::Kind::ConnectionLost).size(), 1, kWaitMs);
        QVERIFY(rig.fakes[0].isNull() || rig.fakes[0]->closed);
        QVERIFY(rig.Of(CaptureEvent::Kind::PartStarted).isEmpty());
        QCOMPARE(QDir(rig.scratch.path()).entryList(QDir::Files), QStringList());
    }

    // The real source on the loopback radio, which drops the first
    // connection after 64000 bytes: titles by ICY metadata, a part ended by
    // the drop, and a new part after the reconnection.
    void theLoopbackRadioIsRecordedAcrossADrop() {
        QTemporaryDir log;
        const LoopbackStation station({"--file", Stream("tone.mp3"), "--metaint", "8000", "--title",
                                       "0:Artist A - Song One", "--title",
                                       "40000:Artist B - Song Two", "--drop-after", "64000",
                                       "--rate", "32000", "--log-dir", log.path()});
        QVERIFY2(station.Port() > 0, qPrintable(station.Failure()));
        Rig rig(true, station.Address("/stream"));
        QCOMPARE(rig.capture->Start(), CaptureError::None);
        QTRY_COMPARE_WITH_TIMEOUT(rig.Of(CaptureEvent::Kind::ConnectionBack).size(), 1, kWaitMs);
        // The new connection's first title names its part.
        QTRY_COMPARE_WITH_TIMEOUT(rig.Of(CaptureEvent::Kind::PartStarted).last().name,
                                  "Artist A - Song One (incomplete)", kWaitMs);
        QVERIFY(rig.capture->RecordedMs() > 0);
        const QString last = rig.StopAndSave("after.mp3");
        QVERIFY(!last.isEmpty());
        QTest::qWait(50);

        const QList<CaptureEvent> lost = rig.Of(CaptureEvent::Kind::ConnectionLost);
        QCOMPARE(lost.size(), 1);
        QCOMPARE(lost.first().retryMs, 1000);
        const QList<CaptureEvent> parts = rig.Of(CaptureEvent::Kind::PartEnded);
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].name, "Artist A - Song One (incomplete)");
        QCOMPARE(parts[1].name, "Artist B - Song Two (incomplete)");
        // Named after its first bytes were written: its tag was written again.
        QCOMPARE(ProbeFile(parts[0].path).fields.value("artist"), "Artist A");
        // The first connection's whole frames, every byte as the server sent it.
        const QByteArray sent = Contents(QDir(log.path()).filePath("connection-1.bytes"));
        const QByteArray joined =
            StreamBytes(Contents(parts[0].path)) + StreamBytes(Contents(parts[1].path));
        QVERIFY(sent.startsWith(joined));
        QVERIFY(joined.size() > sent.size() - 1500);
        for (const QString& path : {parts[0].path, parts[1].path, last}) {
            const Probe probe = ProbeFile(path);
            QVERIFY2(probe.errors.isEmpty(), qPrintable(path + ": " + probe.errors));
            QCOMPARE(probe.fields.value("codec_name"), "mp3");
        }
    }

    // An address that names no playlist but serves an HLS one: the content
    // says so, and the HLS source takes over.
    void anHlsStationIsRecordedInItsCodec() {
        QTemporaryDir files;
        QString errors;
        Run("ffmpeg",
            {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=6", "-c:a", "aac",
             "-b:a", "64k", "-f", "hls", "-hls_time", "2", "-hls_list_size", "0",
             QDir(files.path()).filePath("index.m3u8")},
            &errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        QVERIFY(QFile::copy(QDir(files.path()).filePath("index.m3u8"),
                            QDir(files.path()).filePath("radio")));
        const LoopbackStation station({"--files", files.path()});
        QVERIFY2(station.Port() > 0, qPrintable(station.Failure()));
        Rig rig(true, station.Address("/radio"));
        QCOMPARE(rig.capture->Start(), CaptureError::None);
        // The playlist ends: the stream with it, as a drop.
        QTRY_COMPARE_WITH_TIMEOUT(rig.Of(CaptureEvent::Kind::PartEnded).size(), 1, kWaitMs);
        rig.capture->Discard();
        const CaptureEvent part = rig.Of(CaptureEvent::Kind::PartEnded).first();
        QCOMPARE(part.ending, "aac");
        const Probe probe = ProbeFile(part.path);
        QVERIFY2(probe.errors.isEmpty(), qPrintable(probe.errors));
        QCOMPARE(probe.fields.value("codec_name"), "aac");
        QVERIFY(probe.fields.value("duration").toDouble() > 5);
    }

    // A recorder killed while it writes: the parts it finished are whole,
    // and the one under way is made playable at the next start.
    void aKilledRecordingIsRecoveredPlayable_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("codec");
        QTest::newRow("MP3") << "tone.mp3"
                             << "mp3";
        QTest::newRow("AAC") << "tone.aac"
                             << "aac";
        QTest::newRow("Ogg Vorbis") << "tone.ogg"
                                    << "vorbis";
        QTest::newRow("Ogg Opus") << "tone.opus"
                                  << "opus";
    }
    void aKilledRecordingIsRecoveredPlayable() {
        QFETCH(QString, file);
        QFETCH(QString, codec);
        QTemporaryDir scratch;
        const QString log = QDir(scratch.path()).filePath("events.log");
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QCoreApplication::applicationFilePath(),
            {"--record-station", QDir(scratch.path()).filePath("unsaved"), Stream(file), log});
        QVERIFY(child.waitForStarted(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(Contents(log).contains("ready"), kWaitMs);
        child.kill();
        QVERIFY(child.waitForFinished(kWaitMs));

        QStringList finished;
        for (const QString& line : QString::fromUtf8(Contents(log)).split('\n'))
            if (line.startsWith("ended "))
                finished << line.mid(6);
        QVERIFY(!finished.isEmpty());
        const QByteArray stream = Contents(Stream(file));
        QByteArray joined;
        for (const QString& path : finished)
            joined += StreamBytes(Contents(path));
        QVERIFY(stream.startsWith(joined));

        // The part under way goes on from there; a kill in the middle of a
        // write tears the frame that follows.
        const QDir unsaved(QDir(scratch.path()).filePath("unsaved"));
        QStringList underWay = unsaved.entryList(QDir::Files);
        for (const QString& path : finished)
            underWay.removeAll(QFileInfo(path).fileName());
        QCOMPARE(underWay.size(), 1);
        QFile torn(unsaved.filePath(underWay.first()));
        const QByteArray written = StreamBytes(Contents(torn.fileName()));
        QVERIFY(!written.isEmpty());
        QVERIFY(stream.mid(joined.size()).startsWith(written));
        const qint64 whole = torn.size();
        QVERIFY(torn.open(QIODevice::Append));
        torn.write(stream.mid(joined.size() + written.size(), 150));
        torn.close();

        UnsavedScratchFiles orphans(unsaved.path());
        const QList<UnsavedRecordings::Recording> found = orphans.Find();
        QCOMPARE(found.size(), finished.size() + 1);
        for (const UnsavedRecordings::Recording& recording : found) {
            QVERIFY2(recording.milliseconds > 0, qPrintable(recording.path));
            const Probe probe = ProbeFile(recording.path);
            QVERIFY2(probe.errors.isEmpty(), qPrintable(recording.path + ": " + probe.errors));
            QCOMPARE(probe.fields.value("codec_name"), codec);
        }
        QCOMPARE(QFileInfo(torn.fileName()).size(), whole); // the torn frame is cut off
    }
};

namespace {

// The child of the kill test: records `stream` from a stand-in source into
// `folder`, a title at a third and at two thirds of it, writes each finished
// part's path to `log` and, once the last part has had time to reach the
// disk, "ready"; then waits to be killed.
int RecordStation(const QString& folder, const QString& file, const QString& log) {
    const QByteArray stream = Contents(file);
    QFile out(log);
    if (stream.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    FakeByteSource* source = nullptr;
    StationCapture::Options options;
    options.scratchFolder = folder;
    options.sources = [&source](StationCapture::Transport) {
        auto made = std::make_unique<FakeByteSource>();
        source = made.get();
        return made;
    };
    StationCapture capture(options);
    QObject::connect(&capture, &CapturePort::reported, [&out](const CaptureEvent& event) {
        if (event.kind == CaptureEvent::Kind::PartEnded)
            out.write("ended " + event.path.toUtf8() + "\n");
    });
    RecordingPlan plan;
    plan.station = StationSource{"http://127.0.0.1:9/stream", true};
    if (capture.OpenRecording(plan, {}) != CaptureError::None ||
        capture.Start() != CaptureError::None || !source)
        return 1;
    emit source->answered(200, {}, {});
    const QList<std::pair<qint64, QString>> titles{
        {1, "A - a"}, {stream.size() / 3, "B - b"}, {stream.size() * 2 / 3, "C - c"}};
    // The second half of the stream again, so that the part under way is
    // long; fed in small pieces over a little time.
    Rig::Feed(source, stream.left(stream.size() * 5 / 6), titles, 1024);
    QTimer::singleShot(2000, [&out] { out.write("ready\n"); });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--record-station") == 0)
        return RecordStation(argv[2], argv[3], argv[4]);
    StationCaptureTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stationcapture.moc"
