#include "core/recording/qualitypreset.h"

#include <QTest>

class TestQualityPreset : public QObject {
    Q_OBJECT

  private slots:
    void eachPresetHasItsCommand_data() {
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("stereo");
        QTest::addColumn<QString>("command");
        const QString head = "set capture   format tag 1";
        QTest::newRow("CD stereo") << int(Quality::CD) << true
                                   << head + " channels 2 samplespersec 44100 bytespersec 176400 "
                                             "alignment 4 bitspersample 16";
        QTest::newRow("CD mono")
            << int(Quality::CD) << false
            << head +
                   " channels 1 samplespersec 44100 bytespersec 44100 alignment 1 bitspersample 8";
        QTest::newRow("Radio stereo")
            << int(Quality::Radio) << true
            << head +
                   " channels 2 samplespersec 22050 bytespersec 88200 alignment 4 bitspersample 16";
        QTest::newRow("Radio mono")
            << int(Quality::Radio) << false
            << head +
                   " channels 1 samplespersec 22050 bytespersec 22050 alignment 1 bitspersample 8";
        QTest::newRow("Telephone stereo")
            << int(Quality::Telephone) << true
            << head +
                   " channels 2 samplespersec 11025 bytespersec 44100 alignment 4 bitspersample 16";
        QTest::newRow("Telephone mono")
            << int(Quality::Telephone) << false
            << head +
                   " channels 1 samplespersec 11025 bytespersec 11025 alignment 1 bitspersample 8";
    }

    void eachPresetHasItsCommand() {
        QFETCH(int, quality);
        QFETCH(bool, stereo);
        QFETCH(QString, command);
        QCOMPARE(PresetCommand(PresetFor(static_cast<Quality>(quality), stereo)), command);
    }
};

QTEST_GUILESS_MAIN(TestQualityPreset)
#include "tst_qualitypreset.moc"
