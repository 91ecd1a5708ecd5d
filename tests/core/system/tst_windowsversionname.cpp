/*
 * Checks GetWindowsVersionName against a table of platform, major and minor numbers and the name
 * each must give, including the empty name and "Failed" cases.
 */
#include "core/system/windowsversionname.h"

#include <QTest>

class TestWindowsVersionName : public QObject {
    Q_OBJECT

  private slots:
    void versionNamesFollowTheTable_data() {
        QTest::addColumn<uint>("platform");
        QTest::addColumn<uint>("major");
        QTest::addColumn<uint>("minor");
        QTest::addColumn<QString>("name");
        // On platform 1 the name follows the minor number alone, as the major-7 row shows; a minor
        // not in the table gives an empty name.
        QTest::newRow("4.0 on 1") << 1u << 4u << 0u << "95";
        QTest::newRow("4.10 on 1") << 1u << 4u << 10u << "98";
        QTest::newRow("4.90 on 1") << 1u << 4u << 90u << "ME";
        QTest::newRow("any major on 1") << 1u << 7u << 10u << "98";
        QTest::newRow("minor 3 on 1") << 1u << 4u << 3u << "";
        // On platform 2 both numbers count; 5.1 and 5.2 share a name, and majors above 5 give an
        // empty name.
        QTest::newRow("3.51 on 2") << 2u << 3u << 51u << "NT3";
        QTest::newRow("4.0 on 2") << 2u << 4u << 0u << "NT4";
        QTest::newRow("5.0 on 2") << 2u << 5u << 0u << "2000";
        QTest::newRow("5.1 on 2") << 2u << 5u << 1u << "XP";
        QTest::newRow("5.2 on 2") << 2u << 5u << 2u << "XP";
        QTest::newRow("6.0 on 2") << 2u << 6u << 0u << "";
        QTest::newRow("10.0 on 2") << 2u << 10u << 0u << "";
        // Any platform other than 1 or 2 gives "Failed", even when every number is zero.
        QTest::newRow("platform 0") << 0u << 5u << 1u << "Failed";
        QTest::newRow("platform 0, zeros") << 0u << 0u << 0u << "Failed";
        QTest::newRow("platform 3") << 3u << 4u << 0u << "Failed";
    }

    void versionNamesFollowTheTable() {
        QFETCH(uint, platform);
        QFETCH(uint, major);
        QFETCH(uint, minor);
        QFETCH(QString, name);
        // The record's fourth field is 0 in every row, so only the first three decide the name.
        QCOMPARE(GetWindowsVersionName({platform, major, minor, 0}), name);
    }
};

QTEST_GUILESS_MAIN(TestWindowsVersionName)
#include "tst_windowsversionname.moc"
