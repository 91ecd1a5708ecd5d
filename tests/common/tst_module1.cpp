/*
 * Table tests for two helpers: elapsed seconds shown as minutes and seconds, and the name of a
 * version record.
 */
#include "common/module1.h"

#include <QTest>

class TestModule1 : public QObject {
    Q_OBJECT

  private slots:
    // Minutes are unpadded and blank under one, seconds in two digits, and there is no hour field:
    // 3661 s is 61 minutes 1 second, "61:01".
    void formatElapsedShowsMinutesAndSeconds_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << ":00";
        QTest::newRow("1") << 1 << ":01";
        QTest::newRow("59") << 59 << ":59";
        QTest::newRow("60") << 60 << "1:00";
        QTest::newRow("61") << 61 << "1:01";
        QTest::newRow("65") << 65 << "1:05";
        QTest::newRow("3599") << 3599 << "59:59";
        QTest::newRow("3600, no hours") << 3600 << "60:00";
        QTest::newRow("3661") << 3661 << "61:01";
        QTest::newRow("60000") << 60000 << "1000:00";
    }

    void formatElapsedShowsMinutesAndSeconds() {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(FormatElapsed(seconds), text);
    }

    // Platform 1 is named by the minor number alone (0, 10, 90, whatever the major; minor 3 gives
    // an empty name); platform 2 by major and minor, empty for 6.0 and 10.0; platforms 0 and 3
    // give "Failed" even with a known version.
    void versionNamesFollowTheTable_data() {
        QTest::addColumn<uint>("platform");
        QTest::addColumn<uint>("major");
        QTest::addColumn<uint>("minor");
        QTest::addColumn<QString>("name");
        QTest::newRow("4.0 on 1") << 1u << 4u << 0u << "95";
        QTest::newRow("4.10 on 1") << 1u << 4u << 10u << "98";
        QTest::newRow("4.90 on 1") << 1u << 4u << 90u << "ME";
        QTest::newRow("any major on 1") << 1u << 7u << 10u << "98";
        QTest::newRow("minor 3 on 1") << 1u << 4u << 3u << "";
        QTest::newRow("3.51 on 2") << 2u << 3u << 51u << "NT3";
        QTest::newRow("4.0 on 2") << 2u << 4u << 0u << "NT4";
        QTest::newRow("5.0 on 2") << 2u << 5u << 0u << "2000";
        QTest::newRow("5.1 on 2") << 2u << 5u << 1u << "XP";
        QTest::newRow("5.2 on 2") << 2u << 5u << 2u << "XP";
        QTest::newRow("6.0 on 2") << 2u << 6u << 0u << "";
        QTest::newRow("10.0 on 2") << 2u << 10u << 0u << "";
        QTest::newRow("platform 0") << 0u << 5u << 1u << "Failed";
        QTest::newRow("platform 0, zeros") << 0u << 0u << 0u << "Failed";
        QTest::newRow("platform 3") << 3u << 4u << 0u << "Failed";
    }

    void versionNamesFollowTheTable() {
        QFETCH(uint, platform);
        QFETCH(uint, major);
        QFETCH(uint, minor);
        QFETCH(QString, name);
        // The fourth field of the record is 0 in every row.
        QCOMPARE(GetWindowsVersionName({platform, major, minor, 0}), name);
    }
};

QTEST_GUILESS_MAIN(TestModule1)
#include "tst_module1.moc"
