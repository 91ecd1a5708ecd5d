// The recording choices' own settings file: what is written, what reads
// back, what a file in the older form or a damaged or hand-edited file gives,
// and what a file that cannot be written keeps.
#include "core/settings/settingsfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Registering the type lets RecordingChoices fill a QTest data column.
Q_DECLARE_METATYPE(RecordingChoices)

// A failed comparison shows the choices as the file would hold them.
char* toString(const RecordingChoices& choices) {
    // QTest prints a value of this type through this overload and frees the returned string
    // itself, so the string is made with qstrdup. If the choices cannot be written, the output
    // says so, and the lines of the text are joined with "; " into one line.
    return qstrdup(
        RecordingChoicesText(choices).value_or("(not written)").replace('\n', "; ").constData());
}

namespace {

using Kind = SplitRule::Kind;

// This helper fills every field except splitStationByTitle, which keeps its default. The default
// text below shows that default as true.
RecordingChoices Choices(Encoding encoding, bool mono16 = false,
                         std::optional<SoundActivation> activation = {}, SplitRule split = {}) {
    return {encoding, mono16, activation, split};
}

// If the file cannot be opened, the result is a marker rather than empty bytes. A missing file
// then cannot match an empty expectation.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// This succeeds only when every byte is written.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The choices a settings folder whose recording.conf holds `bytes` gives.
RecordingChoices ChoicesOfFile(const QByteArray& bytes) {
    // If the file cannot be made, nothing this returns would mean anything, so qFatal ends the
    // whole run.
    QTemporaryDir dir;
    if (!WriteAll(dir.filePath("recording.conf"), bytes))
        qFatal("cannot write a settings file in %s", qPrintable(dir.path()));
    // A fresh SettingsFiles on the temporary folder reads the file before the folder is removed on
    // return.
    return SettingsFiles(dir.path()).ReadChoices();
}

// What the program wrote before the file was QSettings' INI.
const QByteArray kOlderProgramsFile("format=mp3\n"
                                    "level=320\n"
                                    "mono-16-bit=true\n"
                                    "start-on-sound=true\n"
                                    "threshold-db=-55\n"
                                    "stop-after-silence-seconds=12\n"
                                    "wait-for-sound-again=true\n"
                                    "split=minutes\n"
                                    "split-amount=30\n"
                                    "split-station-by-title=false\n");

// These are the choices the older file above stands for. splitStationByTitle is set apart because
// Choices takes no value for it.
RecordingChoices OlderProgramsChoices() {
    RecordingChoices choices =
        Choices({FileFormat::Mp3, 320}, true, SoundActivation{-55, 12, true}, {Kind::Minutes, 30});
    choices.splitStationByTitle = false;
    return choices;
}

} // namespace

class TestRecordingChoices : public QObject {
    Q_OBJECT

  private slots:
    // Each row must go to text and back unchanged, both directly and through a file.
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
        // Waiting for sound again is kept as set even when there is no stop after silence.
        QTest::newRow("waiting again without a stop is kept")
            << Choices({FileFormat::Wav, 0}, false, SoundActivation{-30, std::nullopt, true});
        QTest::newRow("split at silence")
            << Choices({FileFormat::Opus, 32}, false, std::nullopt, {Kind::Silence, 3});
        // The bounds, with the rows below that fall just outside them: threshold from -70 to -10
        // dB (-80 and -9 are rejected), stop from 1 to 3600 seconds (3601 is rejected) and minutes
        // from 1 (1441 is rejected).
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
        // Writing the text may fail in general, but every row here must give some.
        const std::optional<QByteArray> text = RecordingChoicesText(choices);
        QVERIFY(text);
        QVERIFY(text->startsWith("[recording]\n"));
        QCOMPARE(RecordingChoicesFromText(*text), choices);

        QTemporaryDir dir;
        const SettingsFiles files(dir.path());
        QVERIFY(files.WriteChoices(choices));
        // The file holds exactly the text, byte for byte, with nothing added.
        QCOMPARE(ReadAll(dir.filePath("recording.conf")), *text);
        QCOMPARE(files.ReadChoices(), choices);
    }

    // QSettings' INI: the values in a group of their own, one a line, in
    // words a person can edit, numbers whole.
    void theFileIsWrittenAsAGroupOfKeys() {
        const RecordingChoices choices = Choices({FileFormat::Opus, 96}, true,
                                                 SoundActivation{-45, 8, true}, {Kind::Silence, 2});
        // The keys come out in alphabetical order. The sound keys appear only because
        // start-on-sound is true, and the level and split amount only because they apply.
        QCOMPARE(RecordingChoicesText(choices), QByteArray("[recording]\n"
                                                           "format=opus\n"
                                                           "level=96\n"
                                                           "mono-16-bit=true\n"
                                                           "split=silence\n"
                                                           "split-amount=2\n"
                                                           "split-station-by-title=true\n"
                                                           "start-on-sound=true\n"
                                                           "stop-after-silence-seconds=8\n"
                                                           "threshold-db=-45\n"
                                                           "wait-for-sound-again=true\n"));
        // The defaults write WAV with no level line, no split amount and none of the sound keys
        // past start-on-sound.
        QCOMPARE(RecordingChoicesText({}), QByteArray("[recording]\n"
                                                      "format=wav\n"
                                                      "mono-16-bit=false\n"
                                                      "split=none\n"
                                                      "split-station-by-title=true\n"
                                                      "start-on-sound=false\n"));
        // The highest megabyte count is written as plain digits.
        QCOMPARE(RecordingChoicesText(Choices({}, false, std::nullopt, {Kind::Megabytes, 100000})),
                 QByteArray("[recording]\n"
                            "format=wav\n"
                            "mono-16-bit=false\n"
                            "split=megabytes\n"
                            "split-amount=100000\n"
                            "split-station-by-title=true\n"
                            "start-on-sound=false\n"));
    }

    // The older form: "key=value" lines outside any group, as the program
    // wrote them and as people edit them.
    void olderFilesGiveTheirChoices_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<RecordingChoices>("choices");
        const RecordingChoices defaults;
        const SoundActivation onSound; // -40 dB, no stop, no waiting again
        QTest::newRow("written by the program") << kOlderProgramsFile << OlderProgramsChoices();
        // A leading byte order mark is skipped, and the same choices come out.
        QTest::newRow("written by the program, with a BOM")
            << QByteArray("\xef\xbb\xbf") + kOlderProgramsFile << OlderProgramsChoices();
        QTest::newRow("empty") << QByteArray() << defaults;
        // Nine bytes, a NUL among them, where the "=" lines have empty keys. Nothing in them is
        // used.
        QTest::newRow("not text") << QByteArray("\x00\xff\xfe=\x01\n=\n", 9) << defaults;
        // An unknown format drops the format and its level together, leaving the defaults.
        QTest::newRow("another format") << QByteArray("format=aac\nlevel=128\n") << defaults;
        // A format with no level gets that format's own default level, 96 for Opus.
        QTest::newRow("format without level")
            << QByteArray("format=opus\n") << Choices({FileFormat::Opus, 96});
        // Keys and values are matched regardless of case, spaces around them are trimmed, and the
        // CR of CR LF endings is removed.
        QTest::newRow("format in capitals, spaces, CR LF, a BOM")
            << QByteArray("\xef\xbb\xbf"
                          " FORMAT = Vorbis \r\nlevel= 3\r\n")
            << Choices({FileFormat::Vorbis, 3});
        QTest::newRow("keys in capitals")
            << QByteArray("Format=opus\nLEVEL=64\nStart-On-Sound=true\nTHRESHOLD-DB=-30\n")
            << Choices({FileFormat::Opus, 64}, false, SoundActivation{-30, std::nullopt, false});
        // A level that is not offered moves to the nearest one that is. For Opus, 100 goes to 96.
        QTest::newRow("level between two: the nearest")
            << QByteArray("format=opus\nlevel=100\n") << Choices({FileFormat::Opus, 96});
        // A level above every one offered becomes the highest, which is 8 for FLAC.
        QTest::newRow("level above all")
            << QByteArray("format=flac\nlevel=20\n") << Choices({FileFormat::Flac, 8});
        // A level that is not a single number gives the format's default level, 192 for MP3.
        QTest::newRow("level not a number")
            << QByteArray("format=mp3\nlevel=loud\n") << Choices({FileFormat::Mp3, 192});
        QTest::newRow("level a list")
            << QByteArray("format=mp3\nlevel=128,256\n") << Choices({FileFormat::Mp3, 192});
        // Any level given with WAV is ignored.
        QTest::newRow("WAV has no level") << QByteArray("format=wav\nlevel=5\n") << defaults;
        // A comment line, an unknown key, a line without "=" and a line with an empty key are all
        // skipped. Only format=mp3 counts.
        QTest::newRow("unknown keys and lines")
            << QByteArray("# mine\ncolour=red\nformat\n=opus\nformat=mp3\n")
            << Choices({FileFormat::Mp3, 192});
        QTest::newRow("the last of a key twice")
            << QByteArray("format=opus\nformat=flac\n") << Choices({FileFormat::Flac, 5});
        // Keys match regardless of case, so the later spelling replaces the earlier one.
        QTest::newRow("the last of a key twice, in two spellings")
            << QByteArray("format=flac\nFORMAT=opus\n") << Choices({FileFormat::Opus, 96});
        QTest::newRow("the last of a key twice, the other spelling first")
            << QByteArray("FORMAT=opus\nformat=flac\n") << Choices({FileFormat::Flac, 5});
        // A byte order mark and a leading space before the first key do not make it a different
        // key from the later one.
        QTest::newRow("the last of a key twice, the first after a BOM and blanks")
            << QByteArray("\xef\xbb\xbf format=opus\nformat=flac\n")
            << Choices({FileFormat::Flac, 5});
        QTest::newRow("the last of a key three times, in two spellings")
            << QByteArray("format=opus\nFormat=flac\nformat=mp3\nlevel=128\n")
            << Choices({FileFormat::Mp3, 128});
        // Booleans are only true or false in any case. "yes" here and "1" below are rejected.
        QTest::newRow("mono 16-bit not a Boolean") << QByteArray("mono-16-bit=yes\n") << defaults;
        QTest::newRow("on sound alone")
            << QByteArray("start-on-sound=TRUE\n") << Choices({}, false, onSound);
        // The sound values count only when start-on-sound is true.
        QTest::newRow("sound settings without start on sound")
            << QByteArray("threshold-db=-50\nstop-after-silence-seconds=5\n") << defaults;
        // An out-of-bounds threshold falls back to -40 rather than being clamped to -70.
        QTest::newRow("threshold below the bounds")
            << QByteArray("start-on-sound=true\nthreshold-db=-80\n") << Choices({}, false, onSound);
        QTest::newRow("threshold above the bounds")
            << QByteArray("start-on-sound=true\nthreshold-db=-9\n") << Choices({}, false, onSound);
        QTest::newRow("threshold not a number")
            << QByteArray("start-on-sound=true\nthreshold-db=quiet\n")
            << Choices({}, false, onSound);
        // Thresholds are rounded to whole decibels: -52.4 becomes -52.
        QTest::newRow("threshold rounded")
            << QByteArray("start-on-sound=true\nthreshold-db=-52.4\n")
            << Choices({}, false, SoundActivation{-52, std::nullopt, false});
        // A stop that is zero, infinite, not a number or over 3600 seconds means no stop at all.
        // No value is clamped.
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
        // A wait value that is not a Boolean becomes false, and the other sound values stay.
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
        // A split kind with no usable amount, whether missing, zero, negative, too long or of an
        // unknown kind, leaves no split at all.
        QTest::newRow("split without an amount") << QByteArray("split=minutes\n") << defaults;
        QTest::newRow("split of no size")
            << QByteArray("split=megabytes\nsplit-amount=0\n") << defaults;
        QTest::newRow("split of negative minutes")
            << QByteArray("split=minutes\nsplit-amount=-5\n") << defaults;
        QTest::newRow("part longer than a day")
            << QByteArray("split=minutes\nsplit-amount=1441\n") << defaults;
        QTest::newRow("split of an unknown kind")
            << QByteArray("split=sideways\nsplit-amount=5\n") << defaults;
        // A split of none ignores any amount given with it.
        QTest::newRow("split none ignores its amount")
            << QByteArray("split=none\nsplit-amount=5\n") << defaults;
        // The kind is matched regardless of case, and the amount is rounded: 2.6 becomes 3.
        QTest::newRow("split at silence, rounded")
            << QByteArray("split=Silence\nsplit-amount=2.6\n")
            << Choices({}, false, std::nullopt, {Kind::Silence, 3});
    }

    void olderFilesGiveTheirChoices() {
        QFETCH(QByteArray, text);
        QFETCH(RecordingChoices, choices);
        QCOMPARE(ChoicesOfFile(text), choices);
    }

    // The new form keeps the older form's rules for each value.
    void newFilesAreReadByTheSameRules_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<RecordingChoices>("choices");
        QTest::newRow("a level the format does not offer")
            << QByteArray("[recording]\nformat=opus\nlevel=100\n")
            << Choices({FileFormat::Opus, 96});
        // An empty SoundActivation is the default sound start at -40 dB, as in the older form.
        QTest::newRow("a threshold out of bounds")
            << QByteArray("[recording]\nstart-on-sound=true\nthreshold-db=-80\n")
            << Choices({}, false, SoundActivation{});
        QTest::newRow("a part of minutes, rounded")
            << QByteArray("[recording]\nsplit=minutes\nsplit-amount=30.4\n")
            << Choices({}, false, std::nullopt, {Kind::Minutes, 30});
        QTest::newRow("not a Boolean")
            << QByteArray("[recording]\nmono-16-bit=yes\n") << RecordingChoices{};
        // QSettings removes the quotes around the value.
        QTest::newRow("a quoted value")
            << QByteArray("[recording]\nformat=\"flac\"\n") << Choices({FileFormat::Flac, 5});
        // Only the [recording] group is read. format=mp3 before any group and the level in
        // [General] are ignored, so FLAC keeps its default level of 5.
        QTest::newRow("the group, not lines outside it")
            << QByteArray("format=mp3\n[recording]\nformat=flac\n[General]\nlevel=320\n")
            << Choices({FileFormat::Flac, 5});
        QTest::newRow("another group is not read")
            << QByteArray("[other]\nformat=flac\n") << RecordingChoices{};
    }

    void newFilesAreReadByTheSameRules() {
        QFETCH(QByteArray, text);
        QFETCH(RecordingChoices, choices);
        QCOMPARE(ChoicesOfFile(text), choices);
    }

    // Reading leaves an older file as it is; the next save writes it whole
    // in the new form.
    void anOlderFileIsRewrittenInTheNewFormAtTheNextSave() {
        QTemporaryDir dir;
        const QString path = dir.filePath("recording.conf");
        // The leading FORMAT=flac is replaced by the later format=mp3, and unknown=1 is ignored,
        // so this reads as the older program's choices.
        const QByteArray older = QByteArray("\xef\xbb\xbf# mine\r\nFORMAT=flac\r\n") +
                                 kOlderProgramsFile + "unknown=1\n";
        QVERIFY(WriteAll(path, older));
        const SettingsFiles files(dir.path());
        const RecordingChoices choices = files.ReadChoices();
        QCOMPARE(choices, OlderProgramsChoices());
        // Reading leaves every byte of the file as it was.
        QCOMPARE(ReadAll(path), older);

        QVERIFY(files.WriteChoices(choices));
        // The save replaces the whole file, dropping the comment, the unknown key and the byte
        // order mark.
        QCOMPARE(ReadAll(path), RecordingChoicesText(choices).value());
        QCOMPARE(files.ReadChoices(), choices);
    }

    void whatIsNotAFileGivesTheDefaults_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("folder") << "folder";
        // Neither the link nor the FIFO is a regular file. If reading waited for data from either
        // one, this test would hang instead of giving the defaults.
        QTest::newRow("link to /dev/zero") << "link to /dev/zero";
        QTest::newRow("FIFO without a writer") << "FIFO";
    }

    void whatIsNotAFileGivesTheDefaults() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("recording.conf");
        // For the missing case nothing is made at the path.
        if (kind == "folder")
            QVERIFY(QDir().mkdir(path));
        else if (kind == "link to /dev/zero")
            QVERIFY(QFile::link("/dev/zero", path));
        else if (kind == "FIFO")
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QCOMPARE(SettingsFiles(dir.path()).ReadChoices(), RecordingChoices{});
    }

    // The older files keep their bytes: the choices live only in their own,
    // and nothing else is left in the folder.
    void theChoicesFileLeavesTheOtherFilesAlone() {
        QTemporaryDir dir;
        const QStringList others{"tndixrec.tdx", "tndixrec2.tdx", "tndixrec3.tdx", "tndixrec4.tdx",
                                 "tandixURL.tdx"};
        for (const QString& name : others)
            QVERIFY(WriteAll(dir.filePath(name), name.toLatin1() + ",\"x\"\r\n"));
        const SettingsFiles files(dir.path());
        QVERIFY(files.WriteChoices(Choices({FileFormat::Opus, 64}, true)));
        for (const QString& name : others)
            QCOMPARE(ReadAll(dir.filePath(name)), name.toLatin1() + ",\"x\"\r\n");
        // The first 24 bytes are the group line and the format line, 12 bytes each.
        QCOMPARE(ReadAll(dir.filePath("recording.conf")).left(24),
                 QByteArray("[recording]\nformat=opus\n"));
        QStringList expected = others + QStringList{"recording.conf"};
        // Hidden entries are listed too, so a temporary or backup file left behind by the save
        // would show up in this list.
        QStringList found =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        expected.sort();
        found.sort();
        QCOMPARE(found, expected);
    }

    // Places no one can write in: the save reports it and changes nothing.
    void aSaveWhereNothingCanBeWrittenFails_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("missing folder") << "no/such/folder";
        QTest::newRow("a folder in the file's place") << "folder in place";
        QTest::newRow("a file system no one writes in") << "/proc";
    }

    void aSaveWhereNothingCanBeWrittenFails() {
        QFETCH(QString, folder);
        QTemporaryDir dir;
        // Here recording.conf is a folder, so no file can take its place.
        if (folder == "folder in place") {
            folder = dir.path();
            QVERIFY(QDir().mkdir(dir.filePath("recording.conf")));
        } else if (!QDir::isAbsolutePath(folder)) {
            folder = dir.filePath(folder);
        }
        QVERIFY(!SettingsFiles(folder).WriteChoices(Choices({FileFormat::Mp3, 320})));
        QVERIFY(!QFile::exists(folder + "/recording.conf") ||
                QFileInfo(folder + "/recording.conf").isDir());
        // The save must not create the missing parent folders.
        QVERIFY(!QFile::exists(dir.filePath("no"))); // no folder was made
    }

    void aFailedWriteKeepsTheOldFile() {
        QTemporaryDir dir;
        const SettingsFiles files(dir.path());
        const RecordingChoices old = Choices({FileFormat::Flac, 2});
        QVERIFY(files.WriteChoices(old));
        const QByteArray oldBytes = ReadAll(dir.filePath("recording.conf"));
        // Removing the write right from the folder means nothing can be created in it.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        // Some accounts can write despite folder permissions. If the probe succeeds, the expected
        // failure cannot happen, so the test is skipped.
        if (QFile(dir.filePath("probe")).open(QIODevice::WriteOnly))
            QSKIP("running with rights that ignore folder permissions");
        QVERIFY(!files.WriteChoices(Choices({FileFormat::Mp3, 320})));
        QCOMPARE(files.ReadChoices(), old);
        // The write right is restored so the file can be read again under normal rights and
        // QTemporaryDir can delete the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(files.ReadChoices(), old);
        QCOMPARE(ReadAll(dir.filePath("recording.conf")), oldBytes);
        // A failed save must not leave any temporary file next to the kept one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"recording.conf"});
    }
};

// The test uses QCoreApplication, so it needs no display.
QTEST_GUILESS_MAIN(TestRecordingChoices)
#include "tst_recordingchoices.moc"
