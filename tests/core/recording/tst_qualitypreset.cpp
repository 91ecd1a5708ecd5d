#include "core/recording/qualitypreset.h"

#include <QTest>

Q_DECLARE_METATYPE(AudioFormat)

class TestQualityPreset : public QObject {
    Q_OBJECT

  private slots:
    void eachQualityHasItsFormat_data() {
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("stereo");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("bytesPerSecond");
        // The row's name is how the window describes the format.
        QTest::newRow("CD stereo") << int(Quality::CD) << true << 44100 << 2 << 16 << 176400;
        QTest::newRow("CD mono") << int(Quality::CD) << false << 44100 << 1 << 8 << 44100;
        QTest::newRow("Radio stereo") << int(Quality::Radio) << true << 22050 << 2 << 16 << 88200;
        QTest::newRow("Radio mono") << int(Quality::Radio) << false << 22050 << 1 << 8 << 22050;
        QTest::newRow("Telephone stereo")
            << int(Quality::Telephone) << true << 11025 << 2 << 16 << 44100;
        QTest::newRow("Telephone mono")
            << int(Quality::Telephone) << false << 11025 << 1 << 8 << 11025;
    }

    void eachQualityHasItsFormat() {
        QFETCH(int, quality);
        QFETCH(bool, stereo);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(int, bytesPerSecond);
        const AudioFormat format = FormatFor(static_cast<Quality>(quality), stereo);
        QCOMPARE(format, (AudioFormat{rate, channels, bits}));
        QCOMPARE(format.bytesPerSecond(), bytesPerSecond);
        QVERIFY(format.valid());
        QCOMPARE(FormatDescription(format), QString(QTest::currentDataTag()));
    }

    void aFormatOfNoQualityIsDescribedByItsRate_data() {
        QTest::addColumn<AudioFormat>("format");
        QTest::addColumn<QString>("description");
        QTest::newRow("48 kHz") << AudioFormat{48000, 2, 16} << "48000 Hz 16-bit stereo";
        // CD's rate, but a sample size CD quality does not record in mono.
        QTest::newRow("CD rate 16-bit mono") << AudioFormat{44100, 1, 16} << "44100 Hz 16-bit mono";
    }

    void aFormatOfNoQualityIsDescribedByItsRate() {
        QFETCH(AudioFormat, format);
        QFETCH(QString, description);
        QCOMPARE(FormatDescription(format), description);
    }

    void formatsOutsideTheBoundsAreNotValid_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::newRow("three channels") << 44100 << 3 << 16;
        QTest::newRow("no channels") << 44100 << 0 << 16;
        QTest::newRow("24-bit") << 44100 << 2 << 24;
        QTest::newRow("rate too low") << AudioFormat::kLowestRate - 1 << 1 << 8;
        QTest::newRow("rate too high") << AudioFormat::kHighestRate + 1 << 1 << 8;
    }

    void formatsOutsideTheBoundsAreNotValid() {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QVERIFY(!(AudioFormat{rate, channels, bits}.valid()));
    }
};

QTEST_GUILESS_MAIN(TestQualityPreset)
#include "tst_qualitypreset.moc"
