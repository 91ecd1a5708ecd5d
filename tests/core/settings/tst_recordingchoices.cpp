// The recording choices' own settings file: what is written, what reads
// back, and what a damaged or hand-edited file gives.
#include "core/settings/settingsfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(RecordingChoices)

// A failed comparison shows the choices as the file would hold them.
char* toString(const RecordingChoices& choices) {
    return qstrdup(RecordingChoicesText(choices).replace('\n', "; ").constData());
}

namespace {

using Kind = SplitRule::Kind;

RecordingChoices Choices(Encoding encoding, bool mono16 = false,
                         std::optional<SoundActivation> activation = {}, SplitRule split = {}) {
    return {encoding, mono16, activation, split};
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class TestRecordingChoices : public QObject {
    Q_OBJECT

  private slots:
    void choicesReadBackAsWritten_data() {
        QTest::addColumn<RecordingChoices>("choices");
        QTest::newRow("defaults") << RecordingChoices{};
        QTest::newRow("Opus 128, mono 16-bit") << Choices({FileFormat::Opus, 128}, true);
        QTest::newRow("FLAC 8") << Choices({FileFormat::Flac, 8});
        QTest::newRow("Vorbis 0") << Choices({FileFormat::Vorbis, 0});
        QTest::newRow("everything") << Choices({FileFormat::Mp3, 320}, true,
                                               SoundActivation{-55, 12, true}, {Kind::Minutes, 30});
        QTest::newRow("on sound, never stopping")
            << Choices({FileFormat::Wav, 0}, false, SoundActivation{-40, std::nullopt, false},
                       {Kind::Megabytes, 650});
        QTest::newRow("waiting again without a stop is kept")
            << Choices({FileFormat::Wav, 0}, false, SoundActivation{-30, std::nullopt, true});
        QTest::newRow("split at silence")
            << Choices({FileFormat::Opus, 32}, false, std::nullopt, {Kind::Silence, 3});
        QTest::newRow("lowest bounds") << Choices(
            {FileFormat::Wav, 0}, false, SoundActivation{-70, 1, false}, {Kind::Minutes, 1});
        QTest::newRow("highest bounds")
            << Choices({FileFormat::Wav, 0}, false, SoundActivation{-10, 3600, false},
                       {Kind::Megabytes, 100000});
        QTest::newRow("longest part")
            << Choices({FileFormat::Wav, 0}, false, std::nullopt, {Kind::Minutes, 1440});
        RecordingChoices oneFile;
        oneFile.splitStationByTitle = false;
        QTest::newRow("a station in one file") << oneFile;
    }

    void choicesReadBackAsWritten() {
        QFETCH(RecordingChoices, choices);
        QCOMPARE(RecordingChoicesFromText(RecordingChoicesText(choices)), choices);

        QTemporaryDir dir;
        const SettingsFiles files(dir.path());
        QVERIFY(files.WriteChoices(choices));
        QCOMPARE(files.ReadChoices(), choices);
    }

    // One value a line, in words a person can edit.
    void theFileIsWrittenAsKeyValueLines() {
        const RecordingChoices choices = Choices({FileFormat::Opus, 96}, true,
                                                 SoundActivation{-45, 8, true}, {Kind::Silence, 2});
        QCOMPARE(RecordingChoicesText(choices), QByteArray("format=opus\n"
                                                           "level=96\n"
                                                           "mono-16-bit=true\n"
                                                           "start-on-sound=true\n"
                                                           "threshold-db=-45\n"
                                                           "stop-after-silence-seconds=8\n"
                                                           "wait-for-sound-again=true\n"
                                                           "split=silence\n"
                                                           "split-amount=2\n"
                                                           "split-station-by-title=true\n"));
        QCOMPARE(RecordingChoicesText({}), QByteArray("format=wav\n"
                                                      "mono-16-bit=false\n"
                                                      "start-on-sound=false\n"
                                                      "split=none\n"
                                                      "split-station-by-title=true\n"));
    }

    void damagedOrEditedFilesGiveDefaultsForWhatDoesNotRead_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<RecordingChoices>("choices");
        const RecordingChoices defaults;
        const SoundActivation onSound; // -40 dB, no stop, no waiting again
        QTest::newRow("empty") << QByteArray() << defaults;
        QTest::newRow("not text") << QByteArray("\x00\xff\xfe=\x01\n=\n", 9) << defaults;
        QTest::newRow("another format") << QByteArray("format=aac\nlevel=128\n") << defaults;
        QTest::newRow("format without level")
            << QByteArray("format=opus\n") << Choices({FileFormat::Opus, 96});
        QTest::newRow("format in capitals, spaces, CR LF, a BOM")
            << QByteArray("\xef\xbb\xbf"
                          " FORMAT = Vorbis \r\nlevel= 3\r\n")
            << Choices({FileFormat::Vorbis, 3});
        QTest::newRow("level between two: the nearest")
            << QByteArray("format=opus\nlevel=100\n") << Choices({FileFormat::Opus, 96});
        QTest::newRow("level above all")
            << QByteArray("format=flac\nlevel=20\n") << Choices({FileFormat::Flac, 8});
        QTest::newRow("level not a number")
            << QByteArray("format=mp3\nlevel=loud\n") << Choices({FileFormat::Mp3, 192});
        QTest::newRow("WAV has no level") << QByteArray("format=wav\nlevel=5\n") << defaults;
        QTest::newRow("unknown keys and lines")
            << QByteArray("# mine\ncolour=red\nformat\n=opus\nformat=mp3\n")
            << Choices({FileFormat::Mp3, 192});
        QTest::newRow("the last of a key twice")
            << QByteArray("format=opus\nformat=flac\n") << Choices({FileFormat::Flac, 5});
        QTest::newRow("mono 16-bit not a Boolean") << QByteArray("mono-16-bit=yes\n") << defaults;
        QTest::newRow("on sound alone")
            << QByteArray("start-on-sound=TRUE\n") << Choices({}, false, onSound);
        QTest::newRow("sound settings without start on sound")
            << QByteArray("threshold-db=-50\nstop-after-silence-seconds=5\n") << defaults;
        QTest::newRow("threshold below the bounds")
            << QByteArray("start-on-sound=true\nthreshold-db=-80\n") << Choices({}, false, onSound);
        QTest::newRow("threshold above the bounds")
            << QByteArray("start-on-sound=true\nthreshold-db=-9\n") << Choices({}, false, onSound);
        QTest::newRow("threshold not a number")
            << QByteArray("start-on-sound=true\nthreshold-db=quiet\n")
            << Choices({}, false, onSound);
        QTest::newRow("threshold rounded")
            << QByteArray("start-on-sound=true\nthreshold-db=-52.4\n")
            << Choices({}, false, SoundActivation{-52, std::nullopt, false});
        QTest::newRow("no silence is no stop")
            << QByteArray("start-on-sound=true\nstop-after-silence-seconds=0\n")
            << Choices({}, false, onSound);
        QTest::newRow("endless silence is no stop")
            << QByteArray("start-on-sound=true\nstop-after-silence-seconds=inf\n")
            << Choices({}, false, onSound);
        QTest::newRow("silence not a number is no stop")
            << QByteArray("start-on-sound=true\nstop-after-silence-seconds=nan\n")
            << Choices({}, false, onSound);
        QTest::newRow("silence over an hour is no stop")
            << QByteArray("start-on-sound=true\nstop-after-silence-seconds=3601\n")
            << Choices({}, false, onSound);
        QTest::newRow("waiting again not a Boolean")
            << QByteArray("start-on-sound=true\nstop-after-silence-seconds=4\n"
                          "wait-for-sound-again=1\n")
            << Choices({}, false, SoundActivation{-40, 4, false});
        RecordingChoices oneFile;
        oneFile.splitStationByTitle = false;
        QTest::newRow("a station in one file")
            << QByteArray("split-station-by-title=FALSE\n") << oneFile;
        QTest::newRow("a station split not a Boolean")
            << QByteArray("split-station-by-title=no\n") << defaults;
        QTest::newRow("split without an amount") << QByteArray("split=minutes\n") << defaults;
        QTest::newRow("split of no size")
            << QByteArray("split=megabytes\nsplit-amount=0\n") << defaults;
        QTest::newRow("split of negative minutes")
            << QByteArray("split=minutes\nsplit-amount=-5\n") << defaults;
        QTest::newRow("part longer than a day")
            << QByteArray("split=minutes\nsplit-amount=1441\n") << defaults;
        QTest::newRow("split of an unknown kind")
            << QByteArray("split=sideways\nsplit-amount=5\n") << defaults;
        QTest::newRow("split none ignores its amount")
            << QByteArray("split=none\nsplit-amount=5\n") << defaults;
        QTest::newRow("split at silence, rounded")
            << QByteArray("split=Silence\nsplit-amount=2.6\n")
            << Choices({}, false, std::nullopt, {Kind::Silence, 3});
    }

    void damagedOrEditedFilesGiveDefaultsForWhatDoesNotRead() {
        QFETCH(QByteArray, text);
        QFETCH(RecordingChoices, choices);
        QCOMPARE(RecordingChoicesFromText(text), choices);
    }

    void whatIsNotAFileGivesTheDefaults_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to /dev/zero") << "link to /dev/zero";
    }

    void whatIsNotAFileGivesTheDefaults() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("recording.conf");
        if (kind == "folder")
            QVERIFY(QDir().mkdir(path));
        else if (kind == "link to /dev/zero")
            QVERIFY(QFile::link("/dev/zero", path));
        QCOMPARE(SettingsFiles(dir.path()).ReadChoices(), RecordingChoices{});
    }

    // The older files keep their bytes: the choices live only in their own.
    void theChoicesFileLeavesTheOtherFilesAlone() {
        QTemporaryDir dir;
        const QStringList others{"tndixrec.tdx", "tndixrec2.tdx", "tndixrec3.tdx", "tndixrec4.tdx",
                                 "tandixURL.tdx"};
        for (const QString& name : others) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name.toLatin1() + ",\"x\"\r\n");
        }
        const SettingsFiles files(dir.path());
        QVERIFY(files.WriteChoices(Choices({FileFormat::Opus, 64}, true)));
        for (const QString& name : others)
            QCOMPARE(ReadAll(dir.filePath(name)), name.toLatin1() + ",\"x\"\r\n");
        QCOMPARE(ReadAll(dir.filePath("recording.conf")).left(12), QByteArray("format=opus\n"));
        QCOMPARE(QDir(dir.path()).count(), uint(others.size() + 2 + 1)); // with . and ..
    }

    void aFailedWriteKeepsTheOldFile() {
        QTemporaryDir dir;
        const SettingsFiles files(dir.path());
        const RecordingChoices old = Choices({FileFormat::Flac, 2});
        QVERIFY(!SettingsFiles(dir.filePath("no/such/folder")).WriteChoices(old));
        QVERIFY(files.WriteChoices(old));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        if (QFile(dir.filePath("probe")).open(QIODevice::WriteOnly))
            QSKIP("running with rights that ignore folder permissions");
        QVERIFY(!files.WriteChoices(Choices({FileFormat::Mp3, 320})));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(files.ReadChoices(), old);
    }
};

QTEST_GUILESS_MAIN(TestRecordingChoices)
#include "tst_recordingchoices.moc"
