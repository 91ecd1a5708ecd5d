/*
 * Checks the settings record: one line of comma-separated fields, each a Boolean, integer, quoted
 * string or absent, read by a lenient rule, converted to text, Boolean and integer, written back
 * exactly, and kept in a file that a failed write leaves as it was.
 */
#include "common/settingsrecord.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Kind = SettingsField::Kind;

// Lets SettingsField, and lists of it, serve as QTest data columns.
Q_DECLARE_METATYPE(SettingsField)

namespace {
// Short names keep the rows of expected fields on one line; Absent is the default field, what an
// empty slot reads as.
SettingsField B(bool v) {
    return SettingsField::boolean(v);
}
SettingsField N(qint64 v) {
    return SettingsField::number(v);
}
SettingsField S(const QString& v) {
    return SettingsField::string(v);
}
SettingsField Absent() {
    return {};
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
        // Inside quotes, commas and blanks are part of the string, not separators.
        QTest::newRow("quoted field with commas and blanks")
            << QByteArray("\"http://a.example/x, y\",1\r\n")
            << QList{S("http://a.example/x, y"), N(1)};
        QTest::newRow("text after a closing quote is dropped")
            << QByteArray("\"ab\"cd,2\r\n") << QList{S("ab"), N(2)};
        // No escaping: the second quote closes the string at "say ", and hi"" up to the comma is
        // dropped.
        QTest::newRow("a double quote ends the string")
            << QByteArray("\"say \"hi\"\",3\r\n") << QList{S("say "), N(3)};
        QTest::newRow("unterminated quote runs to the line end")
            << QByteArray("\"open, ended\r\n") << QList{S("open, ended")};
        // An optional sign and leading zeros still make a number: 007 reads as 7 and -0 as 0.
        QTest::newRow("signed numbers")
            << QByteArray("-1,+2,007,-0\r\n") << QList{N(-1), N(2), N(7), N(0)};
        // Anything else unquoted stays a string with its raw text, as 1.5, a lone sign or 12a.
        QTest::newRow("not quite numbers")
            << QByteArray("1.5,-,12a\r\n") << QList{S("1.5"), S("-"), S("12a")};
        QTest::newRow("Boolean words are upper case only")
            << QByteArray("#TRUE#,#true#,True\r\n") << QList{B(true), S("#true#"), S("True")};
        // Nothing between two commas, or after the last one, is absent, while "" is an empty
        // string.
        QTest::newRow("empty fields are absent")
            << QByteArray(",,\"\",\r\n") << QList{Absent(), Absent(), S(""), Absent()};
        // Blanks after a value are dropped too: "  5  " reads as the number 5.
        QTest::newRow("blanks before a field are skipped")
            << QByteArray("  #TRUE#,   \"a\",  5  \r\n") << QList{B(true), S("a"), N(5)};
        QTest::newRow("LF only") << QByteArray("#TRUE#,1\n") << QList{B(true), N(1)};
        QTest::newRow("no line end") << QByteArray("#TRUE#,1") << QList{B(true), N(1)};
        QTest::newRow("only the first line") << QByteArray("1\r\n2\r\n") << QList{N(1)};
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

        // A Boolean converts to the integers -1 and 0, and its text is True or False.
        QTest::newRow("#TRUE#") << B(true) << "True" << true << true << qint64(-1);
        QTest::newRow("#FALSE#") << B(false) << "False" << false << true << qint64(0);
        QTest::newRow("-1") << N(-1) << "-1" << true << true << qint64(-1);
        QTest::newRow("0") << N(0) << "0" << false << true << qint64(0);
        // Only the exact text True is true for a string; a string converts to an integer only when
        // it reads as one, as "2".
        QTest::newRow("quoted True") << S("True") << "True" << true << false << qint64(0);
        QTest::newRow("quoted true") << S("true") << "true" << false << false << qint64(0);
        QTest::newRow("quoted 2") << S("2") << "2" << false << true << qint64(2);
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
        if (ok)
            QCOMPARE(value, integer);
    }

    void writesTheRecordExactly() {
        const QList fields{B(false), B(false), B(true), B(false), B(true),
                           S("60"),  N(1),     N(0),    N(-2),    S("a, b")};
        // Booleans as #TRUE#/#FALSE#, strings quoted, numbers bare, CR LF after the last field;
        // reading it back yields the same list, so "a, b" keeps its comma.
        QCOMPARE(WriteSettingsRecord(fields),
                 QByteArray("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"60\",1,0,-2,\"a, b\"\r\n"));
        QCOMPARE(ReadSettingsRecord(WriteSettingsRecord(fields)).fields(), fields);
    }

    void missingAndShortFilesLeaveFieldsAbsent() {
        QTemporaryDir dir;
        const SettingsRecord missing = ReadSettingsFile(dir.filePath("none.tdx"));
        QCOMPARE(missing.size(), 0);
        // A missing file gives a record with no fields, and an index on it reads as absent.
        QVERIFY(missing.field(9).isAbsent());

        QVERIFY(WriteSettingsFile(dir.filePath("short.tdx"), {B(true), S("x")}));
        const SettingsRecord shortRecord = ReadSettingsFile(dir.filePath("short.tdx"));
        QCOMPARE(shortRecord.field(1), S("x"));
        QVERIFY(shortRecord.field(2).isAbsent());
        QVERIFY(shortRecord.field(-1).isAbsent());
    }

    void writeReplacesTheWholeFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("tndixrec2.tdx");
        // The longer content comes first: a write that did not truncate would leave its tail after
        // "/tmp".
        QVERIFY(WriteSettingsFile(path, {S("/home/user/a much longer folder name")}));
        QVERIFY(WriteSettingsFile(path, {S("/tmp")}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("\"/tmp\"\r\n"));
    }

    void failedWriteKeepsTheOldFile() {
        QTemporaryDir dir;
        QVERIFY(!WriteSettingsFile(dir.filePath("no/such/folder.tdx"), {N(1)}));
        const QString path = dir.filePath("tndixrec.tdx");
        QVERIFY(WriteSettingsFile(path, {N(1)}));
        // With the folder read-only the record cannot be replaced; a probe file that opens anyway
        // means permissions are not enforced, as for root, so the failing write cannot be tested.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        if (QFile(dir.filePath("probe")).open(QIODevice::WriteOnly))
            QSKIP("running with rights that ignore folder permissions");
        QVERIFY(!WriteSettingsFile(path, {N(2)}));
        QCOMPARE(ReadSettingsFile(path).field(0), N(1));
        // Write permission comes back so the temporary folder can be removed.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestSettingsRecord)
#include "tst_settingsrecord.moc"
