/*
 * Checks NewName::For, which turns the text typed for a recording's new name into a file name that
 * keeps the current file's ending, and RenameFailure, which words a failed rename from an errno
 * value. For returns either a fileName with an empty refusal or a refusal with an empty fileName,
 * and the tests check both halves of that rule. The accepted rows cover trimming, how the ending
 * is matched and appended, and the longest name. The refused rows check only that the refusal
 * contains a telling phrase, so the rest of its wording can change.
 */
#include "core/recordings/newname.h"

#include <QTest>

#include <cerrno>

class TestNewName : public QObject {
    Q_OBJECT

  private slots:
    // The typed ending is matched against the current one without regard to case and is not
    // doubled. A typed ending keeps its own case, and otherwise the current ending is added with
    // its case.
    void takesNamesThatKeepTheEnding_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("ending left off") << "a.wav"
                                         << "Concert"
                                         << "Concert.wav";
        QTest::newRow("ending typed") << "a.wav"
                                      << "Concert.wav"
                                      << "Concert.wav";
        QTest::newRow("ending typed in capitals") << "a.wav"
                                                  << "Concert.WAV"
                                                  << "Concert.WAV";
        QTest::newRow("capital ending kept") << "A.WAV"
                                             << "b"
                                             << "b.WAV";
        // Blanks and a line break at either end are trimmed. The same characters inside the name
        // are refused as control characters.
        QTest::newRow("blanks around dropped") << "a.wav"
                                               << "  Concert \t"
                                               << "Concert.wav";
        QTest::newRow("pasted line break dropped") << "a.wav"
                                                   << "Concert\n"
                                                   << "Concert.wav";
        QTest::newRow("blanks inside kept") << "a.wav"
                                            << "Live at  the hall"
                                            << "Live at  the hall.wav";
        QTest::newRow("other dots kept") << "a.wav"
                                         << "v1.2"
                                         << "v1.2.wav";
        // Only a trailing ending equal to the current one is recognised, so "end." still gets
        // ".wav" added after its dot.
        QTest::newRow("a dot at the end") << "a.wav"
                                          << "end."
                                          << "end..wav";
        // .txt is not a recording ending and becomes part of the name, whereas "b.mp3" is refused.
        QTest::newRow("an ending that is no recording's") << "a.wav"
                                                          << "notes.txt"
                                                          << "notes.txt.wav";
        QTest::newRow("FLAC keeps its own") << "a.flac"
                                            << "b"
                                            << "b.flac";
        QTest::newRow("Opus") << "a.opus"
                              << "b.opus"
                              << "b.opus";
        QTest::newRow("letters of any script") << "a.wav"
                                               << "Ünïcødé 録音 🎵"
                                               << "Ünïcødé 録音 🎵.wav";
        // These characters are accepted. Among the rows, only "/" is refused as a character of its
        // own.
        QTest::newRow("quotes, stars and colons") << "a.wav"
                                                  << "\"*?:<>|\\"
                                                  << "\"*?:<>|\\.wav";
        QTest::newRow("unchanged") << "a.wav"
                                   << "a"
                                   << "a.wav";
        // 251 characters plus ".wav" make 255. One character more is refused as too long.
        QTest::newRow("longest name") << "a.wav" << QString(251, 'x') << QString(251, 'x') + ".wav";
    }
    void takesNamesThatKeepTheEnding() {
        QFETCH(QString, current);
        QFETCH(QString, typed);
        // refusal must stay empty for every accepted name.
        const NewName name = NewName::For(current, typed);
        QCOMPARE(name.refusal, QString());
        QTEST(name.fileName, "fileName");
    }

    void refusesNamesThatCannotBeUsed_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("why"); // a part of the refusal
        QTest::newRow("empty") << "a.wav"
                               << ""
                               << "Type a name";
        QTest::newRow("blanks") << "a.wav"
                                << "   \t "
                                << "Type a name";
        // After the ending is dropped nothing is left, so it is refused like an empty name.
        QTest::newRow("the ending alone") << "a.wav"
                                          << ".wav"
                                          << "Type a name";
        QTest::newRow("blanks and the ending") << "a.wav"
                                               << "  .WAV"
                                               << "Type a name";
        QTest::newRow("a folder") << "a.wav"
                                  << "music/a"
                                  << "\"/\"";
        QTest::newRow("only a slash") << "a.wav"
                                      << "/"
                                      << "\"/\"";
        QTest::newRow("line break") << "a.wav"
                                    << "one\ntwo"
                                    << "control characters";
        QTest::newRow("tab inside") << "a.wav"
                                    << "one\ttwo"
                                    << "control characters";
        QTest::newRow("escape") << "a.wav"
                                << "a\x1b[31m"
                                << "control characters";
        // DEL, the C1 control U+0085, U+2028 and NUL are refused the same way as ASCII control
        // characters.
        QTest::newRow("delete") << "a.wav" << QString("a") + QChar(0x7f) << "control characters";
        QTest::newRow("C1 control") << "a.wav" << QString("a") + QChar(0x85) + "b"
                                    << "control characters";
        QTest::newRow("line separator") << "a.wav" << QString("a") + QChar(0x2028) + "b"
                                        << "control characters";
        QTest::newRow("nul") << "a.wav" << QString("a") + QChar(0) + "b"
                             << "control characters";
        // A high surrogate with nothing after it is refused as unwritable rather than as a control
        // character.
        QTest::newRow("lone surrogate")
            << "a.wav" << QString("a") + QChar(0xD800) << "cannot be written";
        QTest::newRow("another recording ending") << "a.wav"
                                                  << "b.mp3"
                                                  << "\".wav\"";
        QTest::newRow("WAV ending for a FLAC") << "a.flac"
                                               << "b.wav"
                                               << "\".flac\"";
        // A leading dot is refused, with or without the ending, and so are "." and "..".
        QTest::newRow("hidden") << "a.wav"
                                << ".secret"
                                << "hide";
        QTest::newRow("hidden with ending") << "a.wav"
                                            << ".secret.wav"
                                            << "hide";
        QTest::newRow("current folder") << "a.wav"
                                        << "."
                                        << "hide";
        QTest::newRow("parent folder") << "a.wav"
                                       << ".."
                                       << "hide";
        QTest::newRow("too long") << "a.wav" << QString(252, 'x') << "too long";
        // 126 characters, fewer than the 251 accepted, are refused because of their length in
        // bytes.
        QTest::newRow("too long in bytes") << "a.wav" << QString(126, QChar(0xE9)) << "too long";
    }
    void refusesNamesThatCannotBeUsed() {
        QFETCH(QString, current);
        QFETCH(QString, typed);
        QFETCH(QString, why);
        const NewName name = NewName::For(current, typed);
        // Only a part of the refusal is checked, and fileName must then be empty.
        QVERIFY2(name.refusal.contains(why), qPrintable(name.refusal));
        QCOMPARE(name.fileName, QString());
    }

    void saysWhyARenameFailed_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("why");
        // EEXIST gets its own sentence naming the file. The other codes carry the system's text
        // for them.
        QTest::newRow("taken") << EEXIST << "There is already a file named \"b.wav\"";
        QTest::newRow("read-only folder") << EACCES << qt_error_string(EACCES);
        QTest::newRow("gone meanwhile") << ENOENT << qt_error_string(ENOENT);
    }
    void saysWhyARenameFailed() {
        QFETCH(int, error);
        QFETCH(QString, why);
        // For each code, the text must also name the file.
        const QString text = RenameFailure("b.wav", error);
        QVERIFY2(text.contains(why), qPrintable(text));
        QVERIFY(text.contains("b.wav"));
    }
};

QTEST_GUILESS_MAIN(TestNewName)
#include "tst_newname.moc"
