// The real program started with settings files that are not what they should
// be: a FIFO, a link to /dev/zero, a file far too large. Start-up finishes all
// the same, a signal ends the program with status 0, and a damaged settings
// file is not rewritten.
#include "program/installation.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace {

enum class Damage { Fifo, LinkToZero, Oversized };

// Three mebibytes (3 × 1024 × 1024 = 3,145,728 bytes) of commas, appended after a first record so
// the file is far larger than any real settings file.
constexpr qint64 kOversized = 3 * 1024 * 1024;

// Replaces the settings file at `path` with the chosen damage and returns false when any step
// fails, so the test stops before starting the program. Only the oversized case uses
// `firstRecord`, which keeps a readable record at the file's head.
bool Spoil(const QString& path, Damage damage, const QByteArray& firstRecord) {
    QFile::remove(path);
    switch (damage) {
    case Damage::Fifo:
        return mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    case Damage::LinkToZero:
        return QFile::link("/dev/zero", path);
    case Damage::Oversized: {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(firstRecord) != firstRecord.size())
            return false;
        return file.write(QByteArray(kOversized, ',')) == kOversized;
    }
    }
    // Reached only by a value cast to Damage that is none of its three enumerators.
    return false;
}

// Gives an empty array when the file cannot be opened.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDamagedSettings : public QObject {
    Q_OBJECT

  private slots:
    void startUpFinishesWithDamagedSettingsFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("damage");
        QTest::addColumn<bool>("records"); // the main settings still start a recording
        const QList<std::pair<const char*, Damage>> damages{
            {"FIFO", Damage::Fifo},
            {"link to /dev/zero", Damage::LinkToZero},
            {"oversized", Damage::Oversized}};
        for (const char* file : {"tndixrec.tdx", "tndixrec2.tdx", "tandixURL.tdx"}) {
            for (const auto& [name, damage] : damages) {
                // Only a FIFO or link in place of the main settings file stops the scheduled
                // recording. The oversized main file still begins with its real record.
                const bool records =
                    QLatin1String(file) != "tndixrec.tdx" || damage == Damage::Oversized;
                // Three files times three damages make nine rows, such as "tndixrec.tdx, FIFO".
                // The enum goes in as an int.
                QTest::addRow("%s, %s", file, name) << file << int(damage) << records;
            }
        }
    }

    void startUpFinishesWithDamagedSettingsFiles() {
        QFETCH(QString, file);
        QFETCH(int, damage);
        QFETCH(bool, records);
        // Sixty minutes keeps the recording running well past the signal. The default own-folder
        // layout puts the settings in program/, which `path` relies on.
        Installation installation("60");
        QVERIFY(installation.ok());
        const QString path = installation.path("program/" + file);
        const QByteArray mainRecord = Contents(installation.path("program/tndixrec.tdx"));
        // The first record is what each file would normally begin with. For tandixURL.tdx it is a
        // made-up address line.
        const QByteArray firstRecord = file == "tndixrec2.tdx"  ? Contents(path)
                                       : file == "tndixrec.tdx" ? mainRecord
                                                                : "\"http://a\"\r\n";
        QVERIFY(Spoil(path, static_cast<Damage>(damage), firstRecord));
        // Reading a FIFO or /dev/zero here would block or never end, so only the oversized file is
        // compared afterwards.
        const QByteArray before =
            static_cast<Damage>(damage) == Damage::Oversized ? Contents(path) : QByteArray();

        QProcess program;
        installation.Start(program);
        QVERIFY(program.waitForStarted());
        if (records)
            QVERIFY2(installation.WaitForCapture(), qPrintable(installation.Errors()));
        else
            QTest::qWait(2000); // start-up has finished or is about to; either way a signal ends it
        // A crash or early exit during start-up fails here, with the program's stderr shown.
        QVERIFY2(program.state() == QProcess::Running, qPrintable(installation.Errors()));
        kill(static_cast<pid_t>(program.processId()), SIGTERM);
        QVERIFY2(program.waitForFinished(30000), "the program did not end on the signal");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        if (!before.isEmpty())
            QVERIFY2(Contents(path) == before, "a damaged settings file was rewritten");
    }
};

QTEST_GUILESS_MAIN(TestDamagedSettings)
#include "tst_damagedsettings.moc"
