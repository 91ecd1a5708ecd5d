// The remembered addresses: what Go and the delete commands keep, in the
// list and in its file.
#include "core/streams/streamlist.h"
#include "core/streams/streamstations.h"

#include <QTemporaryDir>
#include <QTest>

class TestStreamStations : public QObject {
    Q_OBJECT

  private slots:
    // Each step feeds Remember a typed address and checks the address it kept, whether it was new,
    // and that the file was written.
    void goRemembersEachNewAddressOnce() {
        QTemporaryDir dir;
        const QString file = dir.filePath("tandixURL.tdx");
        // The file is written before Load, so the list starts with one address, and the third step
        // is a duplicate of a loaded entry.
        QVERIFY(WriteStreamList(file, {"http://a.example/1"}));
        StreamStations stations(file);
        stations.Load();

        struct Step {
            QString typed;
            QString address;
            bool added;
        };
        const QList<Step> steps{
            {"  b.example/2 ", "http://b.example/2", true}, // cleaned before it is kept
            {"http://b.example/2", "http://b.example/2", false},
            {"http://a.example/1", "http://a.example/1", false},
            {"HTTP://B.example/2", "HTTP://B.example/2", true}, // letter case counts
        };
        for (const Step& step : steps) {
            const StreamStations::Remembered go = stations.Remember(step.typed);
            QCOMPARE(go.address, step.address);
            QCOMPARE(go.added, step.added);
            QVERIFY(go.saved);
        }
        // New addresses go at the end in the order remembered, and the file always holds the same
        // list as memory.
        const QStringList kept{"http://a.example/1", "http://b.example/2", "HTTP://B.example/2"};
        QCOMPARE(stations.addresses(), kept);
        QCOMPARE(ReadStreamList(file), kept);

        // DeleteLast drops only the newest entry and rewrites the file; DeleteAll empties both
        // memory and file.
        QVERIFY(stations.DeleteLast());
        QCOMPARE(ReadStreamList(file), kept.mid(0, 2));
        QVERIFY(stations.DeleteAll());
        QVERIFY(stations.addresses().isEmpty());
        QCOMPARE(ReadStreamList(file), QStringList());
        QVERIFY(stations.DeleteLast()); // nothing to delete
    }

    // The list goes on in memory; the caller says the file was not written.
    void aFileThatCannotBeWrittenKeepsTheListInMemory() {
        QTemporaryDir dir;
        // The folder inside the temporary directory is never created, so every write of the list
        // fails while memory still changes.
        StreamStations stations(dir.filePath("missing folder/tandixURL.tdx"));
        stations.Load();
        const StreamStations::Remembered go = stations.Remember("http://a.example/1");
        QVERIFY(go.added);
        QVERIFY(!go.saved);
        QCOMPARE(stations.addresses(), QStringList{"http://a.example/1"});
        // DeleteLast answers false for the failed write, yet the entry is gone from memory all the
        // same.
        QVERIFY(!stations.DeleteLast());
        QVERIFY(stations.addresses().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStreamStations)
#include "tst_streamstations.moc"
