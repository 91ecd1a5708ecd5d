/*
 * Pins the format table so that settings, command line and windows keep reading the same: the
 * order of FileFormats(), and each format's name, caption, extension, container, standard encoding
 * and levels, plus the list of known file endings. Two slots are data-driven. Each _data slot adds
 * one row per format, and its partner reads the row either into a variable with QFETCH or by
 * column name with QTEST. The known endings are a wider list than the formats: aac maps to a
 * container but to no FileFormat.
 */
#include "core/formats/fileformats.h"
#include "core/recording/encoding.h"

#include <QSet>
#include <QTest>

// Registering the two enums lets them serve as QTest columns and be fetched from rows.
Q_DECLARE_METATYPE(FileFormat)
Q_DECLARE_METATYPE(Container)

// What the settings files, the command line and the windows have always
// shown of each format: the list's order and every string are kept as they are.
class TestFileFormats : public QObject {
    Q_OBJECT

  private slots:
    void formatsAreOfferedInTheirOrder() {
        QList<FileFormat> order;
        for (const FileFormatFacts& facts : FileFormats())
            order << facts.format;
        QCOMPARE(order, (QList<FileFormat>{FileFormat::Wav, FileFormat::Flac, FileFormat::Opus,
                                           FileFormat::Vorbis, FileFormat::Mp3}));
        // The first argument goes between names and the second before the last, giving the
        // lowercase names as a ready sentence.
        QCOMPARE(FileFormatNames(", ", " or "), "wav, flac, opus, vorbis or mp3");
    }

    void eachFormatIsNamedAsBefore_data() {
        QTest::addColumn<FileFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("listedAs");
        QTest::addColumn<Container>("container");
        QTest::addColumn<QString>("standard"); // EncodingDescription at its standard level
        QTest::newRow("WAV") << FileFormat::Wav << "wav"
                             << "WAV"
                             << "wav"
                             << "WAV" << Container::Wav << "WAV";
        QTest::newRow("FLAC") << FileFormat::Flac << "flac"
                              << "FLAC"
                              << "flac"
                              << "FLAC" << Container::Flac << "FLAC";
        QTest::newRow("Opus") << FileFormat::Opus << "opus"
                              << "Opus"
                              << "opus"
                              << "Ogg Opus" << Container::Ogg << "Opus 96 kbit/s";
        // Vorbis is the one format whose extension, ogg, differs from its name, and Opus is listed
        // under its container as Ogg Opus though captioned Opus.
        QTest::newRow("Vorbis") << FileFormat::Vorbis << "vorbis"
                                << "Ogg Vorbis"
                                << "ogg"
                                << "Ogg Vorbis" << Container::Ogg << "Ogg Vorbis quality 5";
        QTest::newRow("MP3") << FileFormat::Mp3 << "mp3"
                             << "MP3"
                             << "mp3"
                             << "MP3" << Container::Mpeg << "MP3 192 kbit/s";
    }
    void eachFormatIsNamedAsBefore() {
        QFETCH(FileFormat, format);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QCOMPARE(FileFormatName(format), name);
        QTEST(FileFormatCaption(format), "caption");
        QCOMPARE(FileExtension(format), extension);
        QTEST(ContainerOf(format), "container");
        QTEST(EncodingDescription(StandardEncoding(format)), "standard");
        // value_or(FileFormat(-1)) turns a missing result into a value no real format has, so the
        // comparison fails and shows it.
        QCOMPARE(FileFormatFromName(name).value_or(FileFormat(-1)), format);
        // The lookup by name is exact in case: the uppercase form is rejected.
        QVERIFY(!FileFormatFromName(name.toUpper())); // as the settings store it
        // Lookup by extension ignores case, so MP3 or WAV still find their format.
        QCOMPARE(FileFormatOfExtension(extension.toUpper()).value_or(FileFormat(-1)), format);
        // Every format's extension must also be a known ending that points back to the same
        // format.
        const std::optional<KnownEnding> ending = KnownEndingOf(extension);
        QVERIFY(ending);
        QTEST(ending->caption, "listedAs");
        QCOMPARE(ending->format.value_or(FileFormat(-1)), format);
    }

    void levelsReadAsBefore_data() {
        QTest::addColumn<FileFormat>("format");
        QTest::addColumn<QStringList>("levels");
        QTest::newRow("WAV") << FileFormat::Wav << QStringList{};
        QTest::newRow("FLAC") << FileFormat::Flac
                              << QStringList{"compression 0", "compression 1", "compression 2",
                                             "compression 3", "compression 4", "compression 5",
                                             "compression 6", "compression 7", "compression 8"};
        QTest::newRow("Opus") << FileFormat::Opus
                              << QStringList{"32 kbit/s",  "48 kbit/s",  "64 kbit/s",
                                             "96 kbit/s",  "128 kbit/s", "160 kbit/s",
                                             "192 kbit/s", "256 kbit/s"};
        QTest::newRow("Vorbis") << FileFormat::Vorbis
                                << QStringList{"quality 0", "quality 1", "quality 2", "quality 3",
                                               "quality 4", "quality 5", "quality 6", "quality 7",
                                               "quality 8", "quality 9", "quality 10"};
        QTest::newRow("MP3") << FileFormat::Mp3
                             << QStringList{"96 kbit/s",  "128 kbit/s", "160 kbit/s",
                                            "192 kbit/s", "256 kbit/s", "320 kbit/s"};
    }
    void levelsReadAsBefore() {
        QFETCH(FileFormat, format);
        QStringList levels;
        // EncodingLevels holds the level numbers, a text for each and the standard level; WAV has
        // none.
        const EncodingLevels offered = LevelsOf(format);
        for (int level : offered.levels)
            levels << offered.text(level);
        QTEST(levels, "levels");
        // The standard level must be one of those offered, unless there are none to offer.
        QVERIFY(offered.levels.isEmpty() || offered.levels.contains(offered.standard));
    }

    // A station's files keep what it broadcast; the list of recordings and
    // the recovery know them by their endings.
    void endingsCoverEveryFormatAndTheStationsOwn() {
        QStringList endings;
        QSet<QString> unique;
        for (const KnownEnding& known : KnownEndings()) {
            endings << known.ending;
            unique << known.ending;
        }
        QCOMPARE(endings, (QStringList{"wav", "flac", "opus", "ogg", "mp3", "aac"}));
        // The set drops duplicates, so equal sizes prove each ending is listed once.
        QCOMPARE(unique.size(), endings.size());
        const std::optional<KnownEnding> aac = KnownEndingOf("AAC");
        QVERIFY(aac);
        QCOMPARE(aac->caption, "AAC");
        QCOMPARE(aac->container, Container::Adts);
        // aac is known by its ending and container but has no FileFormat, so FileFormatOfExtension
        // refuses it while KnownEndingOf accepts it, in any case of letters.
        QVERIFY(!aac->format);
        QVERIFY(!FileFormatOfExtension("aac"));
        QVERIFY(!KnownEndingOf("txt"));
        // Neither an unknown ending nor an empty one is found.
        QVERIFY(!KnownEndingOf(""));
    }
};

QTEST_GUILESS_MAIN(TestFileFormats)
#include "tst_fileformats.moc"
