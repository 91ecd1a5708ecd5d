// Where a station recording is cut into parts and what each is named:
// titles at offsets inside frames, titles that repeat, Ogg chains, the
// names made safe for a file, and the waits between reconnections.
#include "core/station/oggcomments.h"
#include "core/station/partname.h"
#include "core/station/partsplitter.h"
#include "core/station/reconnectbackoff.h"
#include "streambytes.h"

#include <QTest>

using namespace streambytes;

class PartSplitterTest : public QObject {
    Q_OBJECT

  private slots:
    // A script of what happens, in order: "N" a new connection, "F400" a
    // frame at 400, "C400" an Ogg chain's first page there, "T400 text" a
    // title from 400. The outcome lists the frames that changed the part:
    // "400+title" a new part, "400=title" a name for the one under way.
    void titlesCutAtTheFirstFrameAfterThem_data() {
        // split: whether titles may cut parts; chained: whether the stream is Ogg, where chain
        // starts cut instead.
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("chained");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("outcome");
        // T401 lies inside the frame at 400, so the cut waits for the next frame start, 800.
        QTest::newRow("a title inside a frame cuts at the next")
            << true << false
            << QStringList{"N", "T0 A - a", "F0", "F400", "T401 B - b", "F800", "F1200"}
            << QStringList{"0+A - a", "800+B - b"};
        // A title whose offset equals a frame's start cuts at that frame, even when it arrives
        // before the frames.
        QTest::newRow("a title at a frame's start cuts there")
            << true << false << QStringList{"N", "T0 A - a", "T800 B - b", "F0", "F400", "F800"}
            << QStringList{"0+A - a", "800+B - b"};
        // No title precedes frame 0, so the first part starts unnamed; the first title, from 500,
        // renames that part at 800 instead of cutting, while the later one at 1300 lies inside
        // frame 1200 and cuts at 1600.
        QTest::newRow("the first title names the part it arrives in")
            << true << false
            << QStringList{"N", "F0", "F400", "T500 A - a", "F800", "T1300 B - b", "F1200", "F1600"}
            << QStringList{"0+", "800=A - a", "1600+B - b"};
        // The repeated title differs only in surrounding blanks, and is treated as the same.
        QTest::newRow("the same title again changes nothing")
            << true << false << QStringList{"N", "T0 A - a", "F0", "T500  A - a ", "F800"}
            << QStringList{"0+A - a"};
        // Both titles fall inside frame 400, so only C, the later one, applies at 800.
        QTest::newRow("two titles before one frame: the later counts")
            << true << false
            << QStringList{"N", "T0 A - a", "F0", "F400", "T410 B - b", "T700 C - c", "F800"}
            << QStringList{"0+A - a", "800+C - c"};
        // All titles are known before any frame, and they are applied by offset, not by the order
        // in which they arrived.
        QTest::newRow("titles that arrive out of order apply in order of offset")
            << true << false << QStringList{"N",    "T1300 C - c", "T0 A - a", "T500 B", "F0",
                                            "F400", "F800",        "F1200",    "F1600"}
            << QStringList{"0+A - a", "800+B", "1600+C - c"};
        QTest::newRow("without splitting, titles are ignored")
            << false << false << QStringList{"N", "T0 A - a", "F0", "T500 B - b", "F800"}
            << QStringList{"0+"};
        // After a new connection, offsets count from 0 again and the title pending at 2000 from
        // the old one is dropped; the new part starts unnamed and T300 names it at 400.
        QTest::newRow("a new connection begins a part and forgets titles")
            << true << false << QStringList{"N", "T0 A - a", "F0",         "T2000 old", "F400",
                                            "N", "F0",       "T300 B - b", "F400"}
            << QStringList{"0+A - a", "0+", "400=B - b"};
        // In Ogg only chain starts cut; a title names an unnamed part at the next frame, and C at
        // 1700 comes after the part was already named B, so nothing is recorded at 2000.
        QTest::newRow("Ogg: chains cut, titles only name")
            << true << true << QStringList{"N",     "C0",          "F400",  "T500 A - a",  "F800",
                                           "C1200", "T1500 B - b", "F1600", "T1700 C - c", "F2000"}
            << QStringList{"0+", "800=A - a", "1200+", "1600=B - b"};
        QTest::newRow("Ogg without splitting: one part")
            << false << true << QStringList{"N", "C0", "F400", "C800", "F1200"}
            << QStringList{"0+"};
    }
    void titlesCutAtTheFirstFrameAfterThem() {
        QFETCH(bool, split);
        QFETCH(bool, chained);
        QFETCH(QStringList, script);
        QFETCH(QStringList, outcome);
        PartSplitter splitter(split, chained);
        QStringList found;
        for (const QString& line : script) {
            // For "F400" there is no blank and the rest, "400", is the offset; for "T401 B - b" it
            // is the three characters before the blank; "N" gives an empty string, whose value is
            // never used.
            const qsizetype blank = line.indexOf(' ');
            const qint64 offset = line.mid(1, blank < 0 ? -1 : blank - 1).toLongLong();
            if (line == "N") {
                splitter.StartConnection();
            } else if (line.startsWith('T')) {
                // The title is everything after the first blank, so any further blanks in it are
                // kept.
                splitter.AddTitle(offset, line.mid(blank + 1));
            } else {
                const PartSplitter::Step step = splitter.AtFrame(offset, line.startsWith('C'));
                // Same frames are not recorded; a new part shows as "+", any other change as "=",
                // each followed by the title the splitter now holds.
                if (step != PartSplitter::Step::Same)
                    found << QString::number(offset) +
                                 (step == PartSplitter::Step::NewPart ? "+" : "=") +
                                 splitter.title();
            }
        }
        QCOMPARE(found, outcome);
    }

    void anOggChainIsNamedByItsComments_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("title"); // "-": no comment header
        // Packet type 3 plus "vorbis" is the Vorbis comment header; the lower-case "artist" key
        // still matches, and the name is "artist - title".
        QTest::newRow("Vorbis")
            << OggPage(0, QByteArray("\x03vorbis", 7) + Comments({"TITLE=Song", "artist=Band"}), 0)
            << "Band - Song";
        QTest::newRow("Opus, title only")
            << OggPage(0, "OpusTags" + Comments({"TITLE=Song", "ALBUM=x"}), 0) << "Song";
        // 0x84 is a FLAC metadata header with the last-block bit set and type 4, a Vorbis comment
        // block; the artist alone makes the name.
        QTest::newRow("FLAC's comment block")
            << OggPage(0, QByteArray("\x84\0\0\x20", 4) + Comments({"ARTIST=Band"}), 0) << "Band";
        // A comment header with neither key gives an empty title, not a missing one.
        QTest::newRow("no artist or title") << OggPage(0, "OpusTags" + Comments({"X=y"}), 0) << "";
        // Byte 8 is the low byte of the comment count, after the 4-byte vendor length and "test";
        // a count of 9 with one comment present still yields that comment.
        QTest::newRow("a count beyond the page")
            << OggPage(0, "OpusTags" + Comments({"TITLE=Song"}).replace(8, 1, "\x09"), 0) << "Song";
        // A granule of 960 is not 0, so the page is not read as a header and there is no title.
        QTest::newRow("a sound page") << OggPage(0, "OpusTags" + Comments({"TITLE=x"}), 960) << "-";
        // Packet type 5 is the Vorbis setup header, which holds no comments.
        QTest::newRow("a setup header") << OggPage(0, QByteArray("\x05vorbis", 7), 0) << "-";
    }
    void anOggChainIsNamedByItsComments() {
        QFETCH(QByteArray, page);
        QFETCH(QString, title);
        const std::optional<QString> found = OggCommentTitle(page.constData(), page.size());
        QCOMPARE(found.value_or("-"), title);
    }

    void namesAreSafeForFiles_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("incomplete");
        QTest::addColumn<QString>("name");
        QTest::newRow("artist and title") << "Band - Song" << false << "Band - Song";
        // With incomplete true the name gets " (incomplete)" appended.
        QTest::newRow("only the first dash splits")
            << "Band - Song - Live" << true << "Band - Song - Live (incomplete)";
        QTest::newRow("no artist") << "Song" << false << "Song";
        // An empty artist leaves only the title, with no leading dash.
        QTest::newRow("an empty artist") << " - Song" << false << "Song";
        // The slash, tab, \x01, U+0085 and \x7f each become a blank; blanks then collapse and the
        // trailing one is trimmed.
        QTest::newRow("slashes and controls become blanks")
            << QString("AC/DC - Back\tin\x01 Black\u0085!\x7f") << false
            << "AC DC - Back in Black !";
        QTest::newRow("blanks collapsed and trimmed")
            << "  Band   -   Song  " << false << "Band - Song";
        QTest::newRow("no leading dots") << "..Band - Song" << false << "Band - Song";
        // A name left empty gets no marking even when incomplete.
        QTest::newRow("dot dot") << ".." << true << "";
        QTest::newRow("only controls") << QString("\x01\x02/") << true << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("NUL") << QString::fromUtf8("A\0B", 3) << false << "A B";
    }
    void namesAreSafeForFiles() {
        QFETCH(QString, title);
        QFETCH(bool, incomplete);
        QFETCH(QString, name);
        QCOMPARE(PartFileName(title, incomplete), name);
    }

    void longNamesAreCutOnACharacterWithTheirMarking_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("incomplete");
        QTest::addColumn<QString>("name");
        const QString ascii(250, 'a');
        // Every expected name fits 200 UTF-8 bytes: 66 euro signs are 198 bytes and a 67th would
        // make 201; 46 emoji are 184 bytes plus 13 for " (incomplete)", which makes 197.
        const QString euro = QString(100, QChar(0x20AC));                         // 3 bytes each
        const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB5").repeated(60); // 4 bytes
        QTest::newRow("ASCII") << ascii << false << QString(200, 'a');
        // The 13-byte marking leaves room for 187 ASCII characters: 187 + 13 = 200.
        QTest::newRow("ASCII marked") << ascii << true << QString(187, 'a') + " (incomplete)";
        QTest::newRow("3-byte characters") << euro << false << QString(66, QChar(0x20AC));
        QTest::newRow("4-byte characters marked")
            << emoji << true
            << QString::fromUtf8("\xF0\x9F\x8E\xB5").repeated(46) + " (incomplete)";
        // The cut at 200 bytes ends on the blank before "b", and that trailing blank is dropped,
        // leaving 199 characters.
        QTest::newRow("a cut before a blank drops it")
            << QString(199, 'a') + " b" << false << QString(199, 'a');
    }
    void longNamesAreCutOnACharacterWithTheirMarking() {
        QFETCH(QString, title);
        QFETCH(bool, incomplete);
        QFETCH(QString, name);
        const QString found = PartFileName(title, incomplete);
        QCOMPARE(found, name);
        // The byte bound is checked on the UTF-8 form, which is why the multibyte rows keep fewer
        // characters.
        QVERIFY(found.toUtf8().size() <= kPartNameLimit);
    }

    // The split is made at the first " - " with both halves trimmed; "Band-Song" has no blanks
    // around its dash, so it stays a title without an artist.
    void artistAndTitleComeApart() {
        const StreamTitle both = SplitStreamTitle(" Band - Song - Live ");
        QCOMPARE(both.artist, "Band");
        QCOMPARE(both.title, "Song - Live");
        const StreamTitle one = SplitStreamTitle("Band-Song");
        QCOMPARE(one.artist, "");
        QCOMPARE(one.title, "Band-Song");
    }

    void reconnectionsWaitLongerUpToABound_data() {
        QTest::addColumn<QList<qint64>>("streamedMs");
        QTest::addColumn<QList<qint64>>("waits");
        // Each failure doubles the wait from 1000 ms, and 16000 doubled to 32000 is held at 30000.
        QTest::newRow("failures in a row")
            << QList<qint64>{0, 0, 0, 0, 0, 0, 0}
            << QList<qint64>{1000, 2000, 4000, 8000, 16000, 30000, 30000};
        // 5000 ms of streaming is short of steady, so the doubling goes on.
        QTest::newRow("a short connection does not start again")
            << QList<qint64>{0, 5000, 0} << QList<qint64>{1000, 2000, 4000};
        // A connection that streamed kSteadyMs brings the wait back to 1000 ms.
        QTest::newRow("a steady connection starts again")
            << QList<qint64>{0, 0, 0, ReconnectBackoff::kSteadyMs, 0}
            << QList<qint64>{1000, 2000, 4000, 1000, 2000};
    }
    void reconnectionsWaitLongerUpToABound() {
        QFETCH(QList<qint64>, streamedMs);
        QFETCH(QList<qint64>, waits);
        ReconnectBackoff backoff;
        QList<qint64> found;
        for (const qint64 streamed : streamedMs)
            found << backoff.Failed(streamed);
        QCOMPARE(found, waits);
    }
};

QTEST_APPLESS_MAIN(PartSplitterTest)
#include "tst_partsplitter.moc"
