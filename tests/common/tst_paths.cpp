/*
 * Checks the path helpers: which paths count as an existing file, the short form of a path, and
 * joining a folder and a name.
 */
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestPaths : public QObject {
    Q_OBJECT

  private slots:
    void fileExistsOnlyForReadableFiles() {
        QTemporaryDir dir;
        const QString path = dir.filePath("take one.wav");
        QVERIFY(!FileExists(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(FileExists(path));
        QVERIFY(FileExists(path + "/")); // one trailing separator is dropped
        // A second trailing separator is not dropped, so the path names nothing.
        QVERIFY(!FileExists(path + "//"));
        QVERIFY(!FileExists(dir.path()));
        QVERIFY(!FileExists(dir.path() + "/"));
        QVERIFY(!FileExists(QString()));
        const QString fifo = dir.filePath("bladeenc");
        // A named pipe exists in the folder but must not count as a file.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0755), 0);
        QVERIFY(!FileExists(fifo)); // and it returns: nothing waits for a writer
    }

    void shortPathIsThePathWhenItExists() {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("My Recordings")));
        // The short form here is the path unchanged; a missing or empty path gives an empty
        // string.
        QCOMPARE(GetShortPath(dir.filePath("My Recordings")), dir.filePath("My Recordings"));
        QCOMPARE(GetShortPath(dir.filePath("missing")), QString());
        QCOMPARE(GetShortPath(QString()), QString());
    }

    void joinPathAddsOneSeparator() {
        QCOMPARE(JoinPath("/opt/tandix", "tndixrec.tdx"), QString("/opt/tandix/tndixrec.tdx"));
        // An empty folder still gets the separator, giving a path at the root.
        QCOMPARE(JoinPath(QString(), "x.wav"), QString("/x.wav"));
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
