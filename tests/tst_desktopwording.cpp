// No source file and no help page names things of the Windows desktop: the
// program runs on Linux and says what a Linux desktop has. The settings
// files' names (tndixrec*.tdx) are the program's own and stay.
#include <QDirIterator>
#include <QFile>
#include <QTest>

namespace {

// Each file under these folders of the source tree.
QStringList FilesUnder(const QStringList& folders, const QStringList& patterns) {
    QStringList files;
    for (const QString& folder : folders) {
        QDirIterator it(QStringLiteral(TANDIX_SOURCE_DIR "/") + folder, patterns, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
    }
    files.sort();
    return files;
}

} // namespace

class TestDesktopWording : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // A tree that was not found would pass every row.
        QVERIFY(FilesUnder({"src"}, {"*.cpp"}).size() > 20);
        QVERIFY(FilesUnder({"resources"}, {"*.htm", "*.html"}).size() >= 2);
    }

    void noFileNamesWindowsThings_data() {
        QTest::addColumn<QString>("file");
        const QString root = QStringLiteral(TANDIX_SOURCE_DIR "/");
        for (const QString& file :
             FilesUnder({"src"}, {"*"}) + FilesUnder({"resources"}, {"*.htm", "*.html"}))
            QTest::newRow(qPrintable(file.mid(root.size()))) << file;
    }

    void noFileNamesWindowsThings() {
        QFETCH(QString, file);
        static const QStringList kWindowsThings{"SNDVOL", "Explorer.exe", "C:\\",
                                                "Windows Scheduled", "MS Sans Serif"};
        QFile source(file);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(source.readAll());
        for (const QString& thing : kWindowsThings) {
            const qsizetype at = text.indexOf(thing, 0, Qt::CaseInsensitive);
            QVERIFY2(at < 0, qPrintable(QStringLiteral("line %1 names %2")
                                            .arg(text.left(at).count(QLatin1Char('\n')) + 1)
                                            .arg(thing)));
        }
    }
};

QTEST_GUILESS_MAIN(TestDesktopWording)
#include "tst_desktopwording.moc"
