/*
 * Tests the settings-record code: how one line of text splits into typed fields (boolean, number,
 * string or absent), how each field converts to text, boolean and integer, and how settings files
 * are read under a size limit with a damaged flag. The file tests first build odd files in a
 * temporary folder through MakeSettingsFile, such as FIFOs, folders, links and unreadable or
 * oversized files, and then read them. The write tests check the exact bytes written, that a write
 * replaces the whole file, and that a failed write leaves the old file in place. Each _data
 * function feeds its rows to the test slot of the same name through QFETCH.
 */
#include "core/encoder/encoder.h"
#include "core/settings/settingsfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using Kind = SettingsField::Kind;

// SettingsField must be a registered metatype, or it cannot be used as a QTest column type or
// fetched with QFETCH.
Q_DECLARE_METATYPE(SettingsField)

namespace {
// Short builders keep the expected-field lists in the table rows readable.
SettingsField B(bool v) {
    return SettingsField::boolean(v);
}
SettingsField N(qint64 v) {
    return SettingsField::number(v);
}
SettingsField S(const QString& v) {
    return SettingsField::string(v);
}
// A default-constructed field is what the reader yields for an empty unquoted field, so the tests
// compare against this.
SettingsField Absent() {
    return {};
}

// Puts what `kind` names at `path`: "file" (holding `content`), "missing",
// "fifo", "folder", "unreadable", "link to file" (a symbolic link to a file
// holding `content`) or "link to /dev/zero". False when it cannot be made.
bool MakeSettingsFile(const QTemporaryDir& dir, const QString& path, const QString& kind,
                      const QByteArray& content) {
    // Nothing is created, so the path stays absent for the reader.
    if (kind == "missing")
        return true;
    if (kind == "fifo")
        return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == "folder")
        return QDir().mkdir(path);
    if (kind == "link to /dev/zero")
        return QFile::link("/dev/zero", path);
    // For "link to file" the content goes into real.tdx, and the path becomes a symbolic link to
    // it.
    const QString target = kind == "link to file" ? dir.filePath("real.tdx") : path;
    QFile file(target);
    // A short write counts as failure, so a row never runs on a truncated file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    // Write-only for the owner, so opening the file for reading fails unless the process ignores
    // permissions; the test skips in that case.
    if (kind == "unreadable")
        return file.setPermissions(QFileDevice::WriteOwner);
    // Plain files are done here; every other kind reaching this line is "link to file".
    return kind == "file" || QFile::link(target, path);
}

// A first record, then enough to push the file past the size limit.
QByteArray OversizedFile(qsizetype size) {
    // This first line is 14 bytes. Padding with 'x' up to `size` keeps the file exactly `size`
    // bytes long, and the record on the first line stays intact however much of the tail is cut
    // off.
    QByteArray content("#TRUE#,\"a\",7\r\n");
    content.append(size - content.size(), 'x');
    return content;
}
} // namespace

class TestSettingsRecord : public QObject {
    Q_OBJECT

  private slots:
    void readsFieldsByTheReadingRule_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<SettingsField>>("fields");

        QTest::newRow("written defaults")
            << QByteArray("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"\",0,0,0,\"\"\r\n")
            << QList{B(false), B(false), B(true), B(false), B(true),
                     S(""),    N(0),     N(0),    N(0),     S("")};
        QTest::newRow("quoted field with commas and blanks")
            << QByteArray("\"http://a.example/x, y\",1\r\n")
            << QList{S("http://a.example/x, y"), N(1)};
        QTest::newRow("text after a closing quote is dropped")
            << QByteArray("\"ab\"cd,2\r\n") << QList{S("ab"), N(2)};
        // The closing quote after "say " ends the string, and the text up to the next comma is
        // dropped, as in the row above.
        QTest::newRow("a double quote ends the string")
            << QByteArray("\"say \"hi\"\",3\r\n") << QList{S("say "), N(3)};
        QTest::newRow("unterminated quote runs to the line end")
            << QByteArray("\"open, ended\r\n") << QList{S("open, ended")};
        QTest::newRow("signed numbers")
            << QByteArray("-1,+2,007,-0\r\n") << QList{N(-1), N(2), N(7), N(0)};
        // A field counts as a number only if it is an optional sign followed by digits; anything
        // else is kept as a string.
        QTest::newRow("not quite numbers")
            << QByteArray("1.5,-,12a\r\n") << QList{S("1.5"), S("-"), S("12a")};
        QTest::newRow("Boolean words are upper case only")
            << QByteArray("#TRUE#,#true#,True\r\n") << QList{B(true), S("#true#"), S("True")};
        // An empty unquoted field is absent, but a quoted empty one is an empty string; the
        // trailing comma adds a fourth, absent field.
        QTest::newRow("empty fields are absent")
            << QByteArray(",,\"\",\r\n") << QList{Absent(), Absent(), S(""), Absent()};
        QTest::newRow("blanks before a field are skipped")
            << QByteArray("  #TRUE#,   \"a\",  5  \r\n") << QList{B(true), S("a"), N(5)};
        QTest::newRow("LF only") << QByteArray("#TRUE#,1\n") << QList{B(true), N(1)};
        QTest::newRow("no line end") << QByteArray("#TRUE#,1") << QList{B(true), N(1)};
        QTest::newRow("only the first line") << QByteArray("1\r\n2\r\n") << QList{N(1)};
        // An empty file or an empty line gives no fields at all, not one absent field.
        QTest::newRow("empty file") << QByteArray() << QList<SettingsField>();
        QTest::newRow("empty line") << QByteArray("\r\n") << QList<SettingsField>();
    }

    void readsFieldsByTheReadingRule() {
        QFETCH(QByteArray, text);
        QFETCH(QList<SettingsField>, fields);
        QCOMPARE(ReadSettingsRecord(text).fields(), fields);
    }

    void fieldsConvertToTheirSlots_data() {
        QTest::addColumn<SettingsField>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("boolean");
        QTest::addColumn<bool>("isInteger");
        QTest::addColumn<qint64>("integer");

        // A true boolean reads as the integer -1 and the text "True"; false gives 0 and "False".
        QTest::newRow("#TRUE#") << B(true) << "True" << true << true << qint64(-1);
        QTest::newRow("#FALSE#") << B(false) << "False" << false << true << qint64(0);
        QTest::newRow("-1") << N(-1) << "-1" << true << true << qint64(-1);
        QTest::newRow("0") << N(0) << "0" << false << true << qint64(0);
        // A quoted "True" converts to boolean true but not to an integer; a lower-case "true" is
        // false.
        QTest::newRow("quoted True") << S("True") << "True" << true << false << qint64(0);
        QTest::newRow("quoted true") << S("true") << "true" << false << false << qint64(0);
        // A quoted "2" converts to the integer 2 but is still false as a boolean.
        QTest::newRow("quoted 2") << S("2") << "2" << false << true << qint64(2);
        // An absent field gives empty text, false, and a valid integer 0.
        QTest::newRow("absent") << Absent() << "" << false << true << qint64(0);
    }

    void fieldsConvertToTheirSlots() {
        QFETCH(SettingsField, field);
        QFETCH(QString, text);
        QFETCH(bool, boolean);
        QFETCH(bool, isInteger);
        QFETCH(qint64, integer);
        QCOMPARE(field.textForm(), text);
        QCOMPARE(field.toBoolean(), boolean);
        bool ok = false;
        const qint64 value = field.toInteger(&ok);
        QCOMPARE(ok, isInteger);
        // The value is checked only when the conversion succeeded, because the rows do not define
        // it otherwise.
        if (ok)
            QCOMPARE(value, integer);
    }

    // A settings file that is not what it should be must neither block
    // start-up nor fill memory: if a read waited on the FIFO, this test would
    // hang until the test runner's timeout.
    void settingsFilesAreReadSafely_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QList<SettingsField>>("record");

        const QByteArray normal("#TRUE#,\"a\",7\r\n");
        const QList normalRecord{B(true), S("a"), N(7)};
        const QList<SettingsField> none;
        // The limit is copied into a qsizetype so the rows below can compute limit + 1 and 2 *
        // limit with it.
        const qsizetype limit = kSettingsFileSizeLimit;
        QTest::newRow("normal file") << "file" << normal << normal << false << normalRecord;
        QTest::newRow("empty file") << "file" << QByteArray() << QByteArray() << false << none;
        QTest::newRow("missing file") << "missing" << QByteArray() << QByteArray() << false << none;
        QTest::newRow("link to a file")
            << "link to file" << normal << normal << false << normalRecord;
        QTest::newRow("FIFO") << "fifo" << QByteArray() << QByteArray() << true << none;
        QTest::newRow("link to /dev/zero")
            << "link to /dev/zero" << QByteArray() << QByteArray() << true << none;
        QTest::newRow("folder") << "folder" << QByteArray() << QByteArray() << true << none;
        // The content is written, but no bytes can be read back, so the result is empty and marked
        // damaged.
        QTest::newRow("unreadable file") << "unreadable" << normal << QByteArray() << true << none;
        QTest::newRow("exactly the limit")
            << "file" << OversizedFile(limit) << OversizedFile(limit) << false << normalRecord;
        // One byte over the limit truncates the bytes to exactly the limit and marks them damaged,
        // yet the first line still gives the normal record.
        QTest::newRow("one byte over the limit")
            << "file" << OversizedFile(limit + 1) << OversizedFile(limit) << true << normalRecord;
        QTest::newRow("2 MiB") << "file" << OversizedFile(2 * limit) << OversizedFile(limit) << true
                               << normalRecord;
    }

    void settingsFilesAreReadSafely() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, damaged);
        QFETCH(QList<SettingsField>, record);
        QTemporaryDir dir;
        const QString path = dir.filePath("tndixrec.tdx");
        QVERIFY(MakeSettingsFile(dir, path, kind, content));
        // When running as a user who ignores permissions, the unreadable case cannot be produced.
        if (kind == "unreadable" && QFile(path).open(QIODevice::ReadOnly))
            QSKIP("running with rights that ignore file permissions");

        // The raw byte read and the parsed read must agree on the damaged flag.
        const SettingsFileBytes read = ReadSettingsFileBytes(path);
        QCOMPARE(read.bytes.size(), bytes.size());
        QCOMPARE(read.bytes, bytes);
        QCOMPARE(read.damaged, damaged);
        const SettingsRecord fromFile = ReadSettingsFile(path);
        QCOMPARE(fromFile.fields(), record);
        QCOMPARE(fromFile.damaged(), damaged);
    }

    void aRecordReadFromTextIsNeverDamaged() {
        QVERIFY(!ReadSettingsRecord("#TRUE#\r\n").damaged());
        QVERIFY(!SettingsRecord().damaged());
    }

    // Only the first MiB of the line is read; each of its million empty
    // fields still comes back, in a single pass over the line.
    void aFileOfMillionsOfCommasIsReadToTheLimit() {
        QTemporaryDir dir;
        const QString path = dir.filePath("tndixrec.tdx");
        QByteArray content("#TRUE#,\"a\",7");
        // Eight million commas push the file far past the limit, with every field after the third
        // empty.
        content.append(8'000'000, ',');
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        file.close();

        const SettingsRecord record = ReadSettingsFile(path);
        QVERIFY(record.damaged());
        // Only commas inside the first kSettingsFileSizeLimit bytes count: the two in the record
        // plus the padding commas, plus one for the field after the last comma.
        QCOMPARE(record.size(), content.first(kSettingsFileSizeLimit).count(',') + 1);
        QCOMPARE(record.field(0), B(true));
        QCOMPARE(record.field(1), S("a"));
        QCOMPARE(record.field(2), N(7));
        QVERIFY(record.field(3).isAbsent());
        // The last field, cut off at the limit, is still reported as absent.
        QVERIFY(record.field(record.size() - 1).isAbsent());
    }

    // The encoder's command line file goes through the same reading.
    void theEncoderCommandIsReadSafely_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("command");

        const QByteArray normal("\"bladeenc -br 128\"\r\n");
        QByteArray oversized = normal;
        // Doubling the limit with quote characters makes the file oversized, but the command on
        // its first line is still returned.
        oversized.append(2 * kSettingsFileSizeLimit, '"');
        QTest::newRow("normal file") << "file" << normal << "bladeenc -br 128";
        QTest::newRow("oversized file") << "file" << oversized << "bladeenc -br 128";
        // A FIFO or /dev/zero yields no value at all; a null QString in the row stands for that.
        QTest::newRow("FIFO") << "fifo" << QByteArray() << QString();
        QTest::newRow("link to /dev/zero") << "link to /dev/zero" << QByteArray() << QString();
    }

    void theEncoderCommandIsReadSafely() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, command);
        QTemporaryDir dir;
        const QString path = SettingsFiles(dir.path()).EncoderPath();
        QVERIFY(MakeSettingsFile(dir, path, kind, content));
        const std::optional<QString> read = ReadEncoderCommand(path);
        QCOMPARE(read.has_value(), !command.isNull());
        QCOMPARE(read.value_or(QString()), command);
    }

    void writesTheRecordExactly() {
        const QList fields{B(false), B(false), B(true), B(false), B(true),
                           S("60"),  N(1),     N(0),    N(-2),    S("a, b")};
        QCOMPARE(WriteSettingsRecord(fields),
                 QByteArray("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"60\",1,0,-2,\"a, b\"\r\n"));
        // Reading back the written bytes gives the same ten fields.
        QCOMPARE(ReadSettingsRecord(WriteSettingsRecord(fields)).fields(), fields);
    }

    void missingAndShortFilesLeaveFieldsAbsent() {
        QTemporaryDir dir;
        const SettingsRecord missing = ReadSettingsFile(dir.filePath("none.tdx"));
        QCOMPARE(missing.size(), 0);
        // An index past the end gives an absent field, not an error.
        QVERIFY(missing.field(9).isAbsent());

        QVERIFY(WriteSettingsFile(dir.filePath("short.tdx"), {B(true), S("x")}));
        const SettingsRecord shortRecord = ReadSettingsFile(dir.filePath("short.tdx"));
        QCOMPARE(shortRecord.field(1), S("x"));
        QVERIFY(shortRecord.field(2).isAbsent());
        // A negative index is absent too.
        QVERIFY(shortRecord.field(-1).isAbsent());
    }

    void writeReplacesTheWholeFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("tndixrec2.tdx");
        // The longer first write must not leave a tail behind once the shorter second write
        // replaces it.
        QVERIFY(WriteSettingsFile(path, {S("/home/user/a much longer folder name")}));
        QVERIFY(WriteSettingsFile(path, {S("/tmp")}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("\"/tmp\"\r\n"));
    }

    void failedWriteKeepsTheOldFile() {
        QTemporaryDir dir;
        // A parent folder that does not exist makes the write fail.
        QVERIFY(!WriteSettingsFile(dir.filePath("no/such/folder.tdx"), {N(1)}));
        const QString path = dir.filePath("tndixrec.tdx");
        QVERIFY(WriteSettingsFile(path, {N(1)}));
        // The folder becomes read-only while the file itself stays writable; the test expects the
        // write to fail anyway and the old value to survive.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        if (QFile(dir.filePath("probe")).open(QIODevice::WriteOnly))
            QSKIP("running with rights that ignore folder permissions");
        QVERIFY(!WriteSettingsFile(path, {N(2)}));
        QCOMPARE(ReadSettingsFile(path).field(0), N(1));
        // Write permission is restored so QTemporaryDir can delete the folder when it goes out of
        // scope.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// The tests run without a GUI application, and the moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSettingsRecord)
#include "tst_settingsrecord.moc"
