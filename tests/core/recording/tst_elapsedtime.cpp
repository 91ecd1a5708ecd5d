/*
 * Checks that FormatElapsed writes a count of whole seconds as minutes and two-digit seconds.
 * Below one minute the minutes are left out, and the minutes never carry over into hours.
 */
#include "core/recording/minutes.h"

#include <QTest>

class TestElapsedTime : public QObject {
    Q_OBJECT

  private slots:
    // Each row pairs a count of seconds with the exact text expected. For example, 3661 seconds is
    // 61 minutes and 1 second, so it reads "61:01" and not an hour form. 60000 seconds gives a
    // four-digit minute count.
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
};

QTEST_GUILESS_MAIN(TestElapsedTime)
#include "tst_elapsedtime.moc"
