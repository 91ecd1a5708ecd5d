// Putting a recording in place across file systems: the temporary copies a
// killed copy leaves behind are cleared away, and only those.
#include "platform/linux/scratch/savefile.h"
#include "platform/testsignal.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

} // namespace

class TestSaveFile : public QObject {
    Q_OBJECT

  private slots:
    // A temporary copy that nobody locks was left by a copy killed midway; a
    // locked one belongs to a copy under way; other files are not copies.
    void removesOnlyAbandonedCopies_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("removed");
        QTest::newRow("an abandoned copy") << ".take.wav.part0" << false << true;
        QTest::newRow("an abandoned copy of a name with dots")
            << ". my take.2006.wav.part17" << false << true;
        QTest::newRow("a copy under way") << ".take.wav.part0" << true << false;
        QTest::newRow("a recording") << "take.wav" << false << false;
        QTest::newRow("a recording's name without the dot") << "take.wav.part0" << false << false;
        QTest::newRow("not a recording") << ".x.part0" << false << false;
        QTest::newRow("another kind of file") << ".notes.txt.part0" << false << false;
        QTest::newRow("no number") << ".take.wav.part" << false << false;
    }

    void removesOnlyAbandonedCopies() {
        QFETCH(QString, name);
        QFETCH(bool, locked);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(name);
        QVERIFY(WriteFile(path, Ramp(1000)));
        QVERIFY(WriteFile(dir.filePath("other.wav"), Ramp(100)));
        int fd = -1;
        auto closer = qScopeGuard([&fd] {
            if (fd >= 0)
                close(fd);
        });
        if (locked) {
            // As a copy holds it: another open file of this process counts as
            // another holder.
            fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            QCOMPARE(flock(fd, LOCK_EX | LOCK_NB), 0);
        }

        QCOMPARE(RemoveAbandonedCopies(dir.path()), removed ? 1 : 0);
        QCOMPARE(QFile::exists(path), !removed);
        QVERIFY(QFile::exists(dir.filePath("other.wav")));
    }

    void aMissingFolderHasNothingToRemove() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(RemoveAbandonedCopies(dir.filePath("no such folder")), 0);
    }

    // The copy holds the lock on its temporary file from start to end: a
    // clean-up that runs meanwhile (another copy of the program starting)
    // leaves it alone, and the copy arrives whole.
    void aCopyUnderWayIsNeverRemoved() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(dir.filePath("target")));
        const QByteArray bytes = Ramp(3 * (1 << 20) + 123); // several chunks
        QVERIFY(WriteFile(dir.filePath("take.wav"), bytes));

        int reports = 0;
        int copiesSeen = 0;
        int removed = 0;
        const int error =
            CopyThenRename(dir.filePath("take.wav"), dir.filePath("target/take.wav"), [&](int) {
                ++reports;
                copiesSeen += QDir(dir.filePath("target"))
                                  .entryList({".take.wav.part*"}, QDir::Files | QDir::Hidden)
                                  .size();
                removed += RemoveAbandonedCopies(dir.filePath("target"));
            });
        QCOMPARE(error, 0);
        QVERIFY(reports >= 3);
        QCOMPARE(copiesSeen, reports); // the clean-up saw the copy each time
        QCOMPARE(removed, 0);
        QFile copied(dir.filePath("target/take.wav"));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QVERIFY(copied.readAll() == bytes);
        QVERIFY(!QFile::exists(dir.filePath("take.wav")));
        QCOMPARE(QDir(dir.filePath("target")).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"take.wav"}));
    }
};

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
