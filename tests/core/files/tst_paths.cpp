/*
 * Tests the path helpers and the search for the program's folders, each slot building what it
 * needs inside its own QTemporaryDir. FileExists and ExistingPath are checked against real files,
 * directories and a FIFO. ProgramFolders::Find takes a program folder and a config root and must
 * answer with the settings, help and encoder folders and whether the program counts as installed.
 * EncoderFolder then searches the encoder folders in their list order.
 */
#include "core/files/paths.h"
#include "core/files/programfolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestPaths : public QObject {
    Q_OBJECT

  private slots:
    // FileExists must accept only an existing file: a directory, an empty path, a doubled
    // separator and a FIFO all give false.
    void fileExistsOnlyForReadableFiles() {
        QTemporaryDir dir;
        const QString path = dir.filePath("take one.wav");
        QVERIFY(!FileExists(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(FileExists(path));
        QVERIFY(FileExists(path + "/")); // one trailing separator is dropped
        QVERIFY(!FileExists(path + "//"));
        QVERIFY(!FileExists(dir.path()));
        QVERIFY(!FileExists(dir.path() + "/"));
        QVERIFY(!FileExists(QString()));
        // Opening a FIFO for reading blocks until some process opens it for writing, so this check
        // would hang the test if FileExists opened it.
        const QString fifo = dir.filePath("bladeenc");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0755), 0);
        QVERIFY(!FileExists(fifo)); // and it returns: nothing waits for a writer
    }

    void shortPathIsThePathWhenItExists() {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("My Recordings")));
        // A path that exists comes back unchanged; a missing or empty one gives an empty string.
        QCOMPARE(ExistingPath(dir.filePath("My Recordings")), dir.filePath("My Recordings"));
        QCOMPARE(ExistingPath(dir.filePath("missing")), QString());
        QCOMPARE(ExistingPath(QString()), QString());
    }

    // Where settings, help pages and the encoder are, by where the program runs.
    void programFoldersFollowTheInstallation() {
        QTemporaryDir dir;
        const QString config = dir.filePath("config");
        const QString keep = config + "/tandix-audio-recorder";
        const QString prefix = dir.filePath("usr");
        for (const char* folder :
             {"build/bin", "usr/bin", "usr/share/tandix-audio-recorder", "readonly", "unpacked"})
            QVERIFY(QDir(dir.path()).mkpath(folder));
        // Leaves the owner only read and execute, so a user other than root cannot create files in
        // this folder.
        QFile::setPermissions(dir.filePath("readonly"), QFile::ReadOwner | QFile::ExeOwner);
        const auto expect = [](const QString& settings, const QString& help,
                               const QStringList& encoder, bool installed) {
            return ProgramFolders{settings, help, encoder, installed};
        };

        struct Case {
            const char* name;
            QString programFolder;
            ProgramFolders folders;
        };
        // A build folder or an unpacked one keeps settings, help and encoder beside the program. A
        // bin/ under a prefix takes its help from the prefix's share/ folder and looks for the
        // encoder first in the settings folder, then in the prefix's libexec/ folder.
        QList<Case> cases{
            {"a build tree keeps everything beside the program", dir.filePath("build/bin"),
             ProgramFolders::Beside(dir.filePath("build/bin"))},
            {"an unpacked folder too", dir.filePath("unpacked"),
             ProgramFolders::Beside(dir.filePath("unpacked"))},
            {"bin/ of a prefix, even writable, is installed", prefix + "/bin",
             expect(keep, prefix + "/share/tandix-audio-recorder",
                    {keep, prefix + "/libexec/tandix-audio-recorder"}, true)},
        };
        // Root may write anywhere: a folder it cannot write exists only for users.
        if (geteuid() != 0)
            cases.append(
                {"a folder the user cannot write", dir.filePath("readonly"),
                 expect(keep, dir.filePath("readonly"), {keep, dir.filePath("readonly")}, true)});
        for (const Case& c : cases) {
            const ProgramFolders found = ProgramFolders::Find(c.programFolder, config);
            // Compares the fields one by one and names the failing case in the message.
            QVERIFY2(found.settings == c.folders.settings && found.help == c.folders.help &&
                         found.encoder == c.folders.encoder &&
                         found.installed == c.folders.installed,
                     c.name);
        }
    }

    void theEncoderIsTakenFromTheFirstFolderThatHoldsIt() {
        QTemporaryDir dir;
        // Settings and help stay empty, and neither encoder folder exists yet, so the first
        // lookups find nothing.
        const ProgramFolders folders{{}, {}, {dir.filePath("config"), dir.filePath("libexec")}};
        QVERIFY(!folders.FindEncoder("bladeenc"));
        QCOMPARE(folders.EncoderFolder("bladeenc"), dir.filePath("config")); // none: the first
        for (const char* folder : {"config", "libexec"})
            QVERIFY(QDir(dir.path()).mkpath(folder));
        QFile encoder(dir.filePath("libexec/bladeenc"));
        QVERIFY(encoder.open(QIODevice::WriteOnly));
        encoder.close();
        QCOMPARE(folders.EncoderFolder("bladeenc"), dir.filePath("libexec"));
        QVERIFY(QFile::copy(encoder.fileName(), dir.filePath("config/bladeenc")));
        // With both folders holding the file, the one listed first wins.
        QCOMPARE(folders.EncoderFolder("bladeenc"), dir.filePath("config"));
    }

    void joinPathAddsOneSeparator() {
        QCOMPARE(JoinPath("/opt/tandix", "tndixrec.tdx"), QString("/opt/tandix/tndixrec.tdx"));
        // An empty base still gets the separator, so the result is rooted at /.
        QCOMPARE(JoinPath(QString(), "x.wav"), QString("/x.wav"));
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
