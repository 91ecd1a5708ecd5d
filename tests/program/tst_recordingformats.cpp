// The real program recording in each file format on the private audio
// server: what each file holds when decoded, FLAC sample for sample, a
// recording split at a silence joined back without a sample lost or doubled,
// one that waits for sound, and one killed midway recovered in its format.
#include "platform/testsignal.h"
#include "program/installation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <vector>

namespace {

const double kToneDecibels = 20 * std::log10(0.5 / std::sqrt(2.0));
const QMap<QString, QString> kNoDisplay{
    {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
const QString kUnsaved = QStringLiteral("home/data/tandix-audio-recorder/unsaved");

// Every sample of a file, interleaved, as libsndfile decodes it.
struct Samples {
    bool ok = false;
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<short> data;
    qint64 frames() const { return channels ? qint64(data.size()) / channels : 0; }
};

Samples Decode(const QString& path) {
    Samples samples;
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return samples;
    samples.rate = info.samplerate;
    samples.channels = info.channels;
    samples.format = info.format;
    std::vector<short> block(4096 * size_t(info.channels));
    for (sf_count_t n; (n = sf_readf_short(file, block.data(), 4096)) > 0;)
        samples.data.insert(samples.data.end(), block.begin(), block.begin() + n * info.channels);
    sf_close(file);
    samples.ok = true;
    return samples;
}

// Raw 16-bit stereo 44100 Hz, as parec writes it.
std::vector<short> ReadRaw(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<short> data(size_t(bytes.size()) / 2);
    std::memcpy(data.data(), bytes.constData(), data.size() * 2);
    return data;
}

// The first frame at which either channel is above a quarter of full scale.
qint64 Onset(const std::vector<short>& data, qint64 from = 0) {
    for (qint64 i = from * 2; i < qint64(data.size()); ++i) {
        if (std::abs(data[size_t(i)]) > 8192)
            return i / 2;
    }
    return -1;
}

// What ffprobe says of the file's first stream, "codec rate channels".
QString Probe(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                            "stream=codec_name,sample_rate,channels", "-of", "csv=p=0", path});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return "(unreadable)";
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed().replace(',', ' ');
}

// A signal that never repeats: a chirp from 300 Hz upwards, at half scale,
// so that two captures line up at one place only.
bool WriteChirp(const QString& path, double seconds) {
    return WriteSineFile(
        path, seconds, [](double t) { return 300 + 400 * t; }, 0.5);
}

// Chirp, silence, chirp: the second chirp a silence later, the silence
// true digital silence.
bool WriteSoundSilenceSound(const QString& path, double sound, double silence) {
    constexpr int kRate = 44100;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto frames = qint64((2 * sound + silence) * kRate);
    std::vector<short> data(size_t(frames) * 2);
    double phase = 0;
    for (qint64 i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        phase += (300 + 400 * t) / kRate;
        const bool sounding = t < sound || t >= sound + silence;
        const auto value = short(sounding ? std::lround(16384 * std::sin(2 * M_PI * phase)) : 0);
        data[size_t(i) * 2] = data[size_t(i) * 2 + 1] = value;
    }
    const bool written = sf_writef_short(file, data.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

bool Play(const Installation& installation, QProcess& player, const QString& file) {
    player.start("paplay", {"--device=rec_sink", installation.path(file)});
    return player.waitForStarted();
}

// The program's own recording, run to its end.
bool RunToEnd(const Installation& installation, const QStringList& arguments) {
    QProcess recorder;
    installation.Start(recorder, kNoDisplay, QStringList{"--record", "--no-window"} + arguments);
    return recorder.waitForStarted() && recorder.waitForFinished(180000) &&
           recorder.exitStatus() == QProcess::NormalExit && recorder.exitCode() == 0;
}

bool StartParec(QProcess& parec, const QString& file) {
    parec.setStandardOutputFile(file);
    parec.start("parec", {"--device=rec_source", "--format=s16le", "--rate=44100", "--channels=2",
                          "--raw", "--latency-msec=20"});
    return parec.waitForStarted();
}

void Stop(QProcess& process) {
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

// `part` lies in `whole` from `at` on, sample for sample; the first
// difference otherwise, or the end of `whole`.
QString Matches(const std::vector<short>& part, const std::vector<short>& whole, qint64 at) {
    if (at < 0)
        return "no place to compare";
    for (size_t i = 0; i < part.size(); ++i) {
        const size_t j = size_t(at) * 2 + i;
        if (j >= whole.size())
            return QString("the capture ends at sample %1 of %2").arg(i).arg(part.size());
        if (part[i] != whole[j])
            return QString("sample %1 differs: %2 against %3").arg(i).arg(part[i]).arg(whole[j]);
    }
    return {};
}

} // namespace

class TestRecordingFormats : public QObject {
    Q_OBJECT

  private slots:
    void eachFormatHoldsTheToneAtItsRateAndChannels_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("channels");
        QTest::addColumn<QString>("probed");
        QTest::newRow("wav 16-bit mono") << "wav"
                                         << "cd"
                                         << "mono16"
                                         << "pcm_s16le 44100 1";
        QTest::newRow("flac") << "flac"
                              << "radio"
                              << "stereo"
                              << "flac 22050 2";
        QTest::newRow("opus") << "opus"
                              << "radio"
                              << "mono"
                              << "opus 48000 1";
        QTest::newRow("vorbis") << "vorbis"
                                << "cd"
                                << "stereo"
                                << "vorbis 44100 2";
        QTest::newRow("mp3") << "mp3"
                             << "telephone"
                             << "mono"
                             << "mp3 11025 1";
    }

    void eachFormatHoldsTheToneAtItsRateAndChannels() {
        QFETCH(QString, format);
        QFETCH(QString, quality);
        QFETCH(QString, channels);
        QFETCH(QString, probed);
        Installation installation({});
        QVERIFY(installation.ok());
        QVERIFY(WriteSineFile(
            installation.path("tone.wav"), 40, [](double) { return 1000.0; }, 0.5));
        QProcess player;
        QVERIFY(Play(installation, player, "tone.wav"));
        const QString output = installation.path("out");
        QVERIFY2(RunToEnd(installation,
                          {"--minutes", "0.1", "--format", format, "--quality", quality,
                           "--channels", channels, "--input", "rec_source", "--output", output}),
                 qPrintable(installation.Errors()));
        Stop(player);
        const QStringList saved = QDir(output).entryList(QDir::Files);
        QCOMPARE(saved.size(), 1);
        const QString path = QDir(output).filePath(saved.first());
        QVERIFY2(path.endsWith(format == "vorbis" ? ".ogg" : "." + format), qPrintable(path));
        // ffprobe reports Opus at its decoding rate.
        QCOMPARE(Probe(path), probed);
        const SoundFile sound = ReadSoundFile(path);
        QVERIFY(sound.ok);
        QVERIFY2(std::abs(sound.seconds() - 6) < 1, qPrintable(QString::number(sound.seconds())));
        const double level = RmsDecibels(sound, 1, 5);
        QVERIFY2(std::abs(level - kToneDecibels) < 0.5, qPrintable(QString::number(level)));
        QVERIFY(installation.NothingLeftUnsaved());
    }

    // The FLAC file holds exactly what the server gave: the same samples as
    // a capture of the same input beside it.
    void flacHoldsTheSamplesAsCaptured() {
        Installation installation({});
        QVERIFY(installation.ok());
        QVERIFY(WriteChirp(installation.path("chirp.wav"), 40));
        QProcess parec;
        QVERIFY(StartParec(parec, installation.path("beside.raw")));
        QProcess player;
        QVERIFY(Play(installation, player, "chirp.wav"));
        const QString output = installation.path("out");
        QVERIFY2(RunToEnd(installation,
                          {"--minutes", "0.1", "--format", "flac", "--quality", "cd", "--channels",
                           "stereo", "--input", "rec_source", "--output", output}),
                 qPrintable(installation.Errors()));
        Stop(player);
        Stop(parec);
        const QStringList saved = QDir(output).entryList({"*.flac"}, QDir::Files);
        QCOMPARE(saved.size(), 1);
        const Samples flac = Decode(QDir(output).filePath(saved.first()));
        QVERIFY(flac.ok && flac.frames() > 44100 * 5);
        const std::vector<short> beside = ReadRaw(installation.path("beside.raw"));
        // Line up on the first frames the recording holds of the chirp.
        const qint64 inFlac = Onset(flac.data);
        QVERIFY(inFlac >= 0);
        std::vector<short> window(flac.data.begin() + inFlac * 2,
                                  flac.data.begin() + inFlac * 2 + 2000);
        qint64 at = -1;
        for (qint64 frame = 0; frame + 1000 <= qint64(beside.size()) / 2 && at < 0; ++frame) {
            if (Matches(window, beside, frame).isEmpty())
                at = frame - inFlac;
        }
        QVERIFY2(at >= 0, "the recording's chirp is not in the capture beside it");
        const QString difference = Matches(flac.data, beside, at);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Cut where the sound comes back after a silence longer than a second:
    // the parts joined hold the capture beside them without a sample lost or
    // doubled.
    void aSilenceSplitsTheRecordingSeamlessly() {
        Installation installation({});
        QVERIFY(installation.ok());
        QVERIFY(installation.Write(installation.settingsFolder() + "/recording.conf",
                                   "split=silence\nsplit-amount=1\n"));
        QVERIFY(WriteSoundSilenceSound(installation.path("twice.wav"), 2, 2));
        QProcess parec;
        QVERIFY(StartParec(parec, installation.path("beside.raw")));
        const QString output = installation.path("out");
        QProcess recorder;
        installation.Start(recorder, kNoDisplay,
                           {"--record", "--no-window", "--minutes", "0.2", "--quality", "cd",
                            "--channels", "stereo", "--input", "rec_source", "--output", output});
        QVERIFY(recorder.waitForStarted());
        QVERIFY2(installation.WaitForCapture(), qPrintable(installation.Errors()));
        QProcess player;
        QVERIFY(Play(installation, player, "twice.wav"));
        QVERIFY(recorder.waitForFinished(180000));
        QCOMPARE(recorder.exitCode(), 0);
        Stop(player);
        Stop(parec);

        QStringList parts = QDir(output).entryList({"*.wav"}, QDir::Files, QDir::Time);
        std::reverse(parts.begin(), parts.end()); // oldest first
        QVERIFY2(parts.size() == 2, qPrintable(parts.join(", ")));
        std::vector<short> joined;
        qint64 firstPart = 0;
        for (const QString& part : parts) {
            const Samples samples = Decode(QDir(output).filePath(part));
            QVERIFY(samples.ok && samples.channels == 2);
            if (joined.empty())
                firstPart = samples.frames();
            joined.insert(joined.end(), samples.data.begin(), samples.data.end());
        }
        // The first part ends in silence, and the second begins with the
        // second chirp (whose quarter-scale mark comes a few frames in).
        const qint64 onset = Onset(joined, firstPart - 44100 / 2);
        QVERIFY2(onset >= firstPart && onset < firstPart + 50,
                 qPrintable(QString("%1 against %2").arg(onset).arg(firstPart)));
        QVERIFY(std::abs(joined[size_t(firstPart) * 2]) > 0);
        const std::vector<short> beside = ReadRaw(installation.path("beside.raw"));
        const qint64 at = Onset(beside) - Onset(joined);
        const QString difference = Matches(joined, beside, at);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY(installation.NothingLeftUnsaved());
    }

    // Record waits for sound, keeps at most two seconds before it, and ends
    // a second into the silence after it: the second chirp is not recorded.
    void aRecordingOnSoundHoldsOnlyTheSound() {
        Installation installation({});
        QVERIFY(installation.ok());
        QVERIFY(installation.Write(installation.settingsFolder() + "/recording.conf",
                                   "start-on-sound=true\nthreshold-db=-40\n"
                                   "stop-after-silence-seconds=1\n"));
        QVERIFY(WriteSoundSilenceSound(installation.path("twice.wav"), 2, 3));
        const QString output = installation.path("out");
        QProcess recorder;
        installation.Start(recorder, kNoDisplay,
                           {"--record", "--no-window", "--minutes", "1", "--quality", "cd",
                            "--channels", "stereo", "--input", "rec_source", "--output", output});
        QVERIFY(recorder.waitForStarted());
        QTest::qWait(3000); // waiting; how long does not matter
        QProcess player;
        QVERIFY(Play(installation, player, "twice.wav"));
        QVERIFY2(recorder.waitForFinished(60000), "the silence did not end the recording");
        QCOMPARE(recorder.exitCode(), 0);
        Stop(player);
        const QStringList saved = QDir(output).entryList({"*.wav"}, QDir::Files);
        QCOMPARE(saved.size(), 1);
        const Samples sound = Decode(QDir(output).filePath(saved.first()));
        QVERIFY(sound.ok);
        const qint64 onset = Onset(sound.data);
        // The quarter-scale mark comes a few frames after the threshold.
        QVERIFY2(onset >= 0 && onset <= 2 * 44100 + 100, qPrintable(QString::number(onset)));
        // The chirp (its first moments are below the onset's mark) and one
        // second of silence.
        const double after = double(sound.frames() - onset) / 44100;
        QVERIFY2(after > 2.5 && after < 3.2, qPrintable(QString::number(after)));
        QVERIFY(installation.NothingLeftUnsaved());
    }

    void aKilledRecordingIsRecoveredInItsFormat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("ending");
        QTest::newRow("flac") << "flac"
                              << "flac";
        QTest::newRow("opus") << "opus"
                              << "opus";
        QTest::newRow("vorbis") << "vorbis"
                                << "ogg";
        QTest::newRow("mp3") << "mp3"
                             << "mp3";
    }

    void aKilledRecordingIsRecoveredInItsFormat() {
        QFETCH(QString, format);
        QFETCH(QString, ending);
        Installation installation({});
        QVERIFY(installation.ok());
        QVERIFY(WriteSineFile(
            installation.path("tone.wav"), 60, [](double) { return 1000.0; }, 0.5));
        QProcess player;
        QVERIFY(Play(installation, player, "tone.wav"));
        const QString output = installation.path("out");
        QProcess recorder;
        installation.Start(recorder, kNoDisplay,
                           {"--record", "--no-window", "--format", format, "--input", "rec_source",
                            "--output", output});
        QVERIFY(recorder.waitForStarted());
        // Killed once its file holds a few seconds of sound.
        const QDir unsaved(installation.path(kUnsaved));
        QElapsedTimer waited;
        waited.start();
        qint64 size = 0;
        while (size < 40000 && waited.elapsed() < 60000) {
            QTest::qWait(100);
            const QFileInfoList files = unsaved.entryInfoList({"*." + ending}, QDir::Files);
            size = files.isEmpty() ? 0 : files.first().size();
        }
        QVERIFY2(size >= 40000, qPrintable(installation.Errors()));
        kill(static_cast<pid_t>(recorder.processId()), SIGKILL);
        QVERIFY(recorder.waitForFinished(10000));

        // The next run saves what the killed one left, in its format.
        QVERIFY2(RunToEnd(installation,
                          {"--minutes", "0.02", "--input", "rec_source", "--output", output}),
                 qPrintable(installation.Errors()));
        Stop(player);
        const QStringList recovered =
            QDir(output).entryList({"*_recovered." + ending}, QDir::Files);
        QVERIFY2(recovered.size() == 1, qPrintable(installation.Errors()));
        const QString path = QDir(output).filePath(recovered.first());
        QVERIFY2(!Probe(path).startsWith("("), qPrintable(path));
        const SoundFile sound = ReadSoundFile(path);
        QVERIFY2(sound.ok && sound.seconds() > 1.5, qPrintable(QString::number(sound.seconds())));
        QVERIFY(std::abs(RmsDecibels(sound, 0.5, sound.seconds() - 0.5) - kToneDecibels) < 0.5);
        QVERIFY(installation.NothingLeftUnsaved());
    }
};

QTEST_GUILESS_MAIN(TestRecordingFormats)
#include "tst_recordingformats.moc"
