/*
 * Checks the mapping between a quality preset with a channel choice and the audio format it
 * records in, in both directions. The first table lists every quality and channel pair with its
 * rate, channel count, sample size and byte rate. Its test checks that FormatFor builds that
 * format and that QualityOf and ChannelsOf lead back to the same pair. It also checks that
 * FormatDescription gives the row's own name. Formats that match no preset must be described by
 * their rate, and formats outside the bounds must not be valid.
 */
#include "core/recording/qualitypreset.h"

#include <QTest>

// Registering AudioFormat lets it serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(AudioFormat)

class TestQualityPreset : public QObject {
    Q_OBJECT

  private slots:
    void eachQualityHasItsFormat_data() {
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("channelChoice");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("bytesPerSecond");
        // The enumerators go into the table as plain ints so that they fit int columns, and the
        // test casts them back.
        const int cd = int(Quality::CD);
        const int radio = int(Quality::Radio);
        const int telephone = int(Quality::Telephone);
        const int mono = int(Channels::Mono);
        const int mono16 = int(Channels::Mono16);
        const int stereo = int(Channels::Stereo);
        // The row's name is how the window describes the format.
        QTest::newRow("CD stereo") << cd << stereo << 44100 << 2 << 16 << 176400;
        // The byte rate is rate times channels times bytes per sample. Here that is 44100 × 1 × 1
        // = 44100, and the 16-bit mono row below doubles it to 88200.
        QTest::newRow("CD mono") << cd << mono << 44100 << 1 << 8 << 44100;
        QTest::newRow("CD mono 16-bit") << cd << mono16 << 44100 << 1 << 16 << 88200;
        QTest::newRow("Radio stereo") << radio << stereo << 22050 << 2 << 16 << 88200;
        QTest::newRow("Radio mono") << radio << mono << 22050 << 1 << 8 << 22050;
        QTest::newRow("Radio mono 16-bit") << radio << mono16 << 22050 << 1 << 16 << 44100;
        QTest::newRow("Telephone stereo") << telephone << stereo << 11025 << 2 << 16 << 44100;
        QTest::newRow("Telephone mono") << telephone << mono << 11025 << 1 << 8 << 11025;
        QTest::newRow("Telephone mono 16-bit") << telephone << mono16 << 11025 << 1 << 16 << 22050;
    }

    void eachQualityHasItsFormat() {
        QFETCH(int, quality);
        QFETCH(int, channelChoice);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(int, bytesPerSecond);
        // This overload takes the three-way channel choice, which is the only way to ask for
        // 16-bit mono.
        const AudioFormat format =
            FormatFor(static_cast<Quality>(quality), static_cast<Channels>(channelChoice));
        // The extra parentheses stop the macro from splitting its arguments at the commas inside
        // the braces.
        QCOMPARE(format, (AudioFormat{rate, channels, bits}));
        QCOMPARE(format.bytesPerSecond(), bytesPerSecond);
        QVERIFY(format.valid());
        // QualityOf and ChannelsOf must undo FormatFor, so every preset format maps back to
        // exactly the pair it was built from.
        QCOMPARE(QualityOf(format), std::optional(static_cast<Quality>(quality)));
        QCOMPARE(ChannelsOf(format), std::optional(static_cast<Channels>(channelChoice)));
        // currentDataTag is the row's name, so the description must match the name given to the
        // row.
        QCOMPARE(FormatDescription(format), QString(QTest::currentDataTag()));
        // The older choice of stereo or not still gives 8-bit mono.
        if (channelChoice != int(Channels::Mono16))
            QCOMPARE(FormatFor(static_cast<Quality>(quality), channels == 2), format);
    }

    // These formats fit no preset because of their rate or their sample size, so the description
    // falls back to spelling out the rate, bits and channel count.
    void aFormatOfNoQualityIsDescribedByItsRate_data() {
        QTest::addColumn<AudioFormat>("format");
        QTest::addColumn<QString>("description");
        QTest::newRow("48 kHz") << AudioFormat{48000, 2, 16} << "48000 Hz 16-bit stereo";
        QTest::newRow("48 kHz 16-bit mono") << AudioFormat{48000, 1, 16} << "48000 Hz 16-bit mono";
        // CD's rate, but a sample size no channel choice records in.
        QTest::newRow("CD rate 8-bit stereo")
            << AudioFormat{44100, 2, 8} << "44100 Hz 8-bit stereo";
    }

    void aFormatOfNoQualityIsDescribedByItsRate() {
        QFETCH(AudioFormat, format);
        QFETCH(QString, description);
        QCOMPARE(FormatDescription(format), description);
        // Every one of these formats must also report no quality at all.
        QVERIFY(!QualityOf(format));
    }

    // Each row breaks exactly one bound and keeps the others in range. The two rate rows sit one
    // step outside kLowestRate and kHighestRate.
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
        // The parentheses keep the braced initializer's commas from splitting the macro argument.
        QVERIFY(!(AudioFormat{rate, channels, bits}.valid()));
    }
};

QTEST_GUILESS_MAIN(TestQualityPreset)
#include "tst_qualitypreset.moc"
