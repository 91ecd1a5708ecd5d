// The address box, Go and the delete commands on a stream player double.
#include "core/streams/streamaddress.h"
#include "core/streams/streamlist.h"
#include "gui/mainwindow/mainwindowrun.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Collects every item text in order, so a test can compare the whole list, empty entries and case
// variants included.
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

// Each test builds a fresh Run, may write a stream list or settings before Load, then drives the
// window and checks the stub stream player, the dialogs and the files written.
class TestMainWindowStreams : public QObject {
    Q_OBJECT

  private:
    // The stream list lives under the run's folder at program/tandixURL.tdx; tests write it before
    // Load and read it back afterwards.
    static QString ListPath(const Run& run) { return run.dir.filePath("program/tandixURL.tdx"); }
    // Returns the raw bytes so quoting and CRLF line ends are checked exactly; "(missing)" tells a
    // file never written apart from one written empty, as after deleting the last entry.
    static QByteArray ListFile(const Run& run) {
        QFile file(ListPath(run));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // Sets the edit text instead of choosing an item, then clicks Go, as a person typing an
    // address would.
    static void Go(MainWindow& form, const QString& address) {
        Find<QComboBox>(form, "addressBox")->setEditText(address);
        Find<QPushButton>(form, "goButton")->click();
    }

  private slots:
    void startUpLoadsTheListAndRestoresTheAddress() {
        Run run;
        // Three entries: an empty one that must still become an item, and one whose comma sits
        // inside its quotes and must not split it.
        run.WriteFile(ListPath(run),
                      "\"http://a.example/1\"\r\n\"\"\r\n\"http://b.example/x, y\"\r\n");
        // The last field is the restored address; the ninth field is 0, so nothing is played on
        // open, in contrast with startStreamOnOpenPlaysTheStoredAddress, where it is 1.
        run.WriteSettings(
            "#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"\",0,0,0,\"http://b.example/x, y\"");
        MainWindow& form = run.Load();
        QCOMPARE(Items(Find<QComboBox>(form, "addressBox")),
                 QStringList({"http://a.example/1", "", "http://b.example/x, y"}));
        QCOMPARE(Find<QComboBox>(form, "addressBox")->currentText(),
                 QString("http://b.example/x, y"));
        QVERIFY(run.streamPlayer.addresses.isEmpty()); // nothing plays unless asked to
    }

    // An address is remembered once it plays, once; one that fails, one
    // that another address replaced before it played, and an empty box never.
    void goRemembersAddressesOnceTheyPlay() {
        Run run;
        MainWindow& form = run.Load();
        // Stands in for the player reporting that an address has started to play.
        auto plays = [&](const QString& address) { emit run.streamPlayer.playing(address); };
        Go(form, "http://radio.example/live.mp3");
        // Go by itself writes no list; only the later report of playing does.
        QCOMPARE(ListFile(run), QByteArray("(missing)"));
        plays("http://radio.example/live.mp3");
        QCOMPARE(ListFile(run), QByteArray("\"http://radio.example/live.mp3\"\r\n"));
        // Playing the same address again reaches the player, yet the list keeps one copy.
        Go(form, "http://radio.example/live.mp3");
        plays("http://radio.example/live.mp3");
        Go(form, "http://dead.example/x");
        emit run.streamPlayer.failed("http://dead.example/x", "Not found");
        // This address is replaced by the next Go before it plays, so its late playing report at
        // the end must not add it.
        Go(form, "http://replaced.example/x");
        // Differs from the first address only in case and is kept as an entry of its own.
        Go(form, "http://RADIO.example/live.mp3");
        plays("http://RADIO.example/live.mp3");
        plays("http://replaced.example/x"); // late news of the one replaced
        // Neither an empty box nor a box holding only blanks reaches the player: five calls in
        // all, none of them empty.
        Go(form, "");
        Go(form, " \t ");
        QCOMPARE(run.streamPlayer.addresses,
                 QStringList({"http://radio.example/live.mp3", "http://radio.example/live.mp3",
                              "http://dead.example/x", "http://replaced.example/x",
                              "http://RADIO.example/live.mp3"}));
        const QStringList expected{"http://radio.example/live.mp3",
                                   "http://RADIO.example/live.mp3"};
        QCOMPARE(Items(Find<QComboBox>(form, "addressBox")), expected);
        // ReadStreamList parses the file back, so the file and the box must hold the same two
        // entries.
        QCOMPARE(ReadStreamList(ListPath(run)), expected);
        QVERIFY(!QFile::exists(run.settingsPath())); // Go saves no settings
    }

    // Under the address: connecting, playing and the title, or why not; a
    // failure stays until the next success. Nothing waits for a click.
    void theStreamStatusSaysWhatHappens() {
        Run run;
        MainWindow& form = run.Load();
        // Reads the label afresh at each call, so each check sees the latest text.
        auto status = [&] { return Find<QLabel>(form, "streamStatusLabel")->text(); };
        Go(form, "http://radio.example/live.mp3");
        QCOMPARE(status(), QString("Connecting to http://radio.example/live.mp3..."));
        // The status names the address from the signal, not the one typed, and shows the entry
        // number and count, e.g. 3 of 12.
        emit run.streamPlayer.connecting("http://radio.example/b.mp3", 3, 12);
        QCOMPARE(status(),
                 QString("Connecting to http://radio.example/b.mp3, trying entry 3 of 12"));
        emit run.streamPlayer.failed("http://radio.example/live.mp3", "Connection refused");
        QVERIFY2(status().contains("could not be played: Connection refused"),
                 qPrintable(status()));
        // A new Go followed by success replaces the failure text that stayed until now.
        Go(form, "http://radio.example/live.mp3");
        emit run.streamPlayer.playing("http://radio.example/live.mp3");
        QCOMPARE(status(), QString("Playing http://radio.example/live.mp3"));
        emit run.streamPlayer.titleChanged("Artist - Song");
        QCOMPARE(status(), QString("Playing: Artist - Song"));
    }

    // A very long address, or one with control characters, stays on one line
    // in the box that reports it and under the address.
    void aLongAddressIsElidedInMessages() {
        Run run;
        MainWindow& form = run.Load();
        // The literal is split after "\x07" because a hex escape goes on through hex digits and
        // would otherwise swallow the "e" of "end".
        const QString address = "http://radio.example/" + QString(32000, 'a') +
                                "\x07"
                                "end";
        // Default settings mark no scheduled run, so the failure comes up in a message box as well
        // as under the address.
        emit run.streamPlayer.failed(address, "Not found");
        QCOMPARE(run.dialogs.messages.size(), 1);
        const QString text = run.dialogs.messages[0].text;
        QVERIFY2(text.size() < 200, qPrintable(text));
        // The 32000 characters are cut down with an ellipsis (U+2026), while the tail and the
        // reason stay whole.
        QVERIFY(text.contains(QChar(0x2026)) && text.endsWith("could not be played: Not found."));
        // The bell character is shown as its visible symbol U+2407 instead of being sent raw, and
        // "end" follows it.
        QVERIFY(!text.contains('\x07') && text.contains(QChar(0x2407) + QString("end")));
        QVERIFY(Find<QLabel>(form, "streamStatusLabel")->text().size() < 200);
        // The connecting status is shortened the same way and keeps the end of the address before
        // the entry count.
        emit run.streamPlayer.connecting(address, 3, 12);
        const QString trying = Find<QLabel>(form, "streamStatusLabel")->text();
        QVERIFY2(trying.size() < 200 && trying.endsWith("end, trying entry 3 of 12"),
                 qPrintable(trying));
    }

    void pickingAnEntryPlaysAndSavesIt() {
        Run run;
        run.WriteFile(ListPath(run), "\"http://a.example/1\"\r\n\"http://b.example/2\"\r\n");
        MainWindow& form = run.Load();
        // setCurrentIndex alone does not emit activated, so the test emits it as a real pick
        // would.
        Find<QComboBox>(form, "addressBox")->setCurrentIndex(1);
        emit Find<QComboBox>(form, "addressBox")->activated(1);
        QCOMPARE(run.streamPlayer.addresses, QStringList{"http://b.example/2"});
        // Unlike Go, a pick writes the settings at once, with the picked address as the last
        // field.
        QVERIFY(run.Settings().endsWith(",\"http://b.example/2\"\r\n"));
    }

    void deleteLastRemovesTheLastEntry() {
        Run run;
        MainWindow& form = run.Load();
        // With an empty list the command does nothing: no settings file and no list file appear.
        Find<QAction>(form, "deleteLastAddressAction")
            ->trigger(); // empty list: nothing, not even a save
        QVERIFY(!QFile::exists(run.settingsPath()));
        QCOMPARE(ListFile(run), QByteArray("(missing)"));

        // With plays set the stub reports playing by itself, so Go adds the address to the list.
        run.streamPlayer.plays = true;
        Go(form, "http://a.example/1");
        Find<QAction>(form, "deleteLastAddressAction")->trigger();
        QCOMPARE(Find<QComboBox>(form, "addressBox")->count(), 0);
        // The entry goes but the typed text stays in the box, and that text is what the settings
        // store.
        QCOMPARE(Find<QComboBox>(form, "addressBox")->currentText(), QString("http://a.example/1"));
        // The list file is written and left empty; it is not deleted.
        QCOMPARE(ListFile(run), QByteArray());
        QVERIFY(run.Settings().endsWith(",\"http://a.example/1\"\r\n"));
    }

    void deleteAllAsksFirst() {
        Run run;
        run.WriteFile(ListPath(run), "\"http://a.example/1\"\r\n\"http://b.example/2\"\r\n");
        MainWindow& form = run.Load();
        Find<QComboBox>(form, "addressBox")->setEditText("http://b.example/2");
        // The stub dialog answers no: the list keeps both entries and nothing is saved.
        run.dialogs.answers = {false};
        Find<QAction>(form, "deleteAllAddressesAction")->trigger();
        QCOMPARE(run.dialogs.questions.size(), 1);
        QCOMPARE(run.dialogs.questions[0].text,
                 QString("Are you sure you want to delete ALL Internet Stream Addresses?"));
        QCOMPARE(run.dialogs.questions[0].title, QString("Delete Internet Stream Addresses"));
        QCOMPARE(Find<QComboBox>(form, "addressBox")->count(), 2);
        QVERIFY(!QFile::exists(run.settingsPath()));

        run.dialogs.answers = {true};
        Find<QAction>(form, "deleteAllAddressesAction")->trigger();
        QCOMPARE(Find<QComboBox>(form, "addressBox")->count(), 0);
        // Deleting everything clears the edit text as well, so the settings store an empty
        // address.
        QCOMPARE(Find<QComboBox>(form, "addressBox")->currentText(), QString());
        QCOMPARE(ListFile(run), QByteArray());
        QVERIFY(run.Settings().endsWith(",\"\"\r\n"));
    }

    void startStreamOnOpenPlaysTheStoredAddress_data() {
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("an address") << QByteArray("http://radio.example/live.mp3");
        // Even an empty stored address is handed to the player when the open flag is set.
        QTest::newRow("even an empty one") << QByteArray();
    }

    void startStreamOnOpenPlaysTheStoredAddress() {
        QFETCH(QByteArray, address);
        Run run;
        // The ninth field set to 1 asks to play on open; the address goes in raw between the
        // quotes.
        run.WriteSettings("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"\",0,0,1,\"" + address + "\"");
        run.Load();
        QCOMPARE(run.streamPlayer.addresses, QStringList{QString(address)});
    }

    // A scheduled start records at once and plays the stream as the window
    // comes up, so the recording holds it.
    void aScheduledStartPlaysTheStreamWhileItRecords() {
        Run run;
        run.WriteSettings(
            "#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"60\",0,1,1,\"http://radio.example/live.mp3\"");
        RecorderState whenPlayed = RecorderState::Idle;
        // Captures the recorder state at the moment of play; Recording proves recording began
        // before the stream started.
        run.streamPlayer.onPlay = [&run, &whenPlayed] { whenPlayed = run.recorder->state(); };
        MainWindow& form = run.Load();
        QCOMPARE(whenPlayed, RecorderState::Recording);
        QCOMPARE(run.streamPlayer.addresses, QStringList{"http://radio.example/live.mp3"});
        // The scheduled recording is already running, so Record cannot be pressed.
        QVERIFY(!Find<QPushButton>(form, "recordButton")->isEnabled());
    }

    void aStreamThatFailsIsReported_data() {
        QTest::addColumn<bool>("scheduled");
        QTest::newRow("someone at the machine") << false;
        QTest::newRow("scheduled run") << true;
    }

    void aStreamThatFailsIsReported() {
        QFETCH(bool, scheduled);
        Run run;
        // Only the scheduled flag changes between the rows; nothing is played on open.
        run.WriteSettings(QByteArray("#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"60\",0,") +
                          (scheduled ? "1" : "0") + ",0,\"\"");
        MainWindow& form = run.Load();
        emit run.streamPlayer.failed("http://127.0.0.1:9/live.mp3",
                                     "Could not connect: Connection refused");
        const QString text = "The stream \"http://127.0.0.1:9/live.mp3\" could not be played: "
                             "Could not connect: Connection refused.";
        QCOMPARE(Find<QLabel>(form, "streamStatusLabel")->text(), text);
        // In a scheduled run the failure appears only on the status line, with no message box.
        QCOMPARE(run.dialogs.messages.size(), scheduled ? 0 : 1);
        if (!scheduled) {
            QCOMPARE(run.dialogs.messages[0].text, text);
            QCOMPARE(run.dialogs.messages[0].icon, Dialogs::Icon::Critical);
        }
        // Record stays disabled in the scheduled row because its recording carries on despite the
        // failure.
        QCOMPARE(Find<QPushButton>(form, "recordButton")->isEnabled(),
                 !scheduled); // a recording goes on
    }

    void goShowsWhatPlays() {
        Run run;
        MainWindow& form = run.Load();
        Go(form, "http://radio.example/live.mp3");
        emit run.streamPlayer.playing("http://radio.example/live.mp3");
        QCOMPARE(Find<QPushButton>(form, "goButton")->toolTip(),
                 QString("http://radio.example/live.mp3"));
        emit run.streamPlayer.titleChanged("Artist <feat. X>");
        // A title with angle brackets goes through TitleForTip, so the test assumes nothing of how
        // it is escaped.
        QCOMPARE(Find<QPushButton>(form, "goButton")->toolTip(), TitleForTip("Artist <feat. X>"));
        // Once the stream stops, the tooltip goes back to the default text.
        emit run.streamPlayer.stopped("http://radio.example/live.mp3");
        QCOMPARE(Find<QPushButton>(form, "goButton")->toolTip(),
                 QString("Connect to Internet stream"));
    }

    // The box keeps exactly what was typed: nothing completes it, a case
    // variant is an entry of its own, and typing alone plays nothing and
    // writes nothing.
    void typedAddressesAreKeptAsTyped() {
        Run run;
        run.WriteFile(ListPath(run),
                      "\"http://radio.example/live.mp3\"\r\n\"http://radio.example/stall\"\r\n");
        run.streamPlayer.plays = true;
        MainWindow& form = run.Load();
        QApplication::setActiveWindow(&form);
        // Clears the box, then types key by key into its line edit, so any completion would have
        // its chance to act.
        auto type = [&](const QString& text) {
            Find<QComboBox>(form, "addressBox")->setEditText(QString());
            Find<QComboBox>(form, "addressBox")->setFocus();
            QTest::keyClicks(Find<QComboBox>(form, "addressBox")->lineEdit(), text);
        };
        // "st" is the start of a stored entry yet is not completed to it.
        type("http://radio.example/st");
        QCOMPARE(Find<QComboBox>(form, "addressBox")->currentText(),
                 QString("http://radio.example/st"));
        // Return and then moving focus away neither play the address nor write settings.
        type("HTTP://RADIO.example/LIVE.mp3");
        QTest::keyClick(Find<QComboBox>(form, "addressBox")->lineEdit(), Qt::Key_Return);
        Find<QComboBox>(form, "minutesBox")->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(Find<QComboBox>(form, "addressBox")->currentText(),
                 QString("HTTP://RADIO.example/LIVE.mp3"));
        QVERIFY(run.streamPlayer.addresses.isEmpty());
        QVERIFY(!QFile::exists(run.settingsPath()));
        // Because plays is set, Go adds the case variant as a third entry after the two loaded
        // ones.
        Find<QPushButton>(form, "goButton")->click();
        QCOMPARE(run.streamPlayer.addresses, QStringList{"HTTP://RADIO.example/LIVE.mp3"});
        QCOMPARE(Items(Find<QComboBox>(form, "addressBox")),
                 QStringList({"http://radio.example/live.mp3", "http://radio.example/stall",
                              "HTTP://RADIO.example/LIVE.mp3"}));
    }

    // A pasted address loses its blanks; one without a scheme gets http://.
    void goCleansTheAddress_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("played");
        // Leading and trailing blanks, tabs included, are trimmed.
        QTest::newRow("blanks") << "  http://a.example/x \t"
                                << "http://a.example/x";
        QTest::newRow("no scheme") << " radio.example:8000/live"
                                   << "http://radio.example:8000/live";
        // A path that begins with "/" gets no scheme added.
        QTest::newRow("absolute path") << "/music/x.mp3"
                                       << "/music/x.mp3";
    }

    void goCleansTheAddress() {
        QFETCH(QString, typed);
        QFETCH(QString, played);
        Run run;
        run.streamPlayer.plays = true;
        MainWindow& form = run.Load();
        Go(form, typed);
        // The cleaned form is what plays, what the list stores and what the box then shows.
        QCOMPARE(run.streamPlayer.addresses, QStringList{played});
        QCOMPARE(ReadStreamList(ListPath(run)), QStringList{played});
        QCOMPARE(Find<QComboBox>(form, "addressBox")->currentText(), played);
    }

    // The stream ends with the main window, whatever other windows stay open.
    void exitStopsTheStream() {
        Run run;
        MainWindow& form = run.Load();
        Go(form, "http://radio.example/live.mp3");
        // Opens another window; the stream keeps going while it is open.
        form.ShowProgramHelp();
        QCOMPARE(run.streamPlayer.stops, 0);
        // Exit stops the stream exactly once.
        Find<QAction>(form, "exitAction")->trigger();
        QCOMPARE(run.streamPlayer.stops, 1);
    }

    void aListThatCannotBeSavedIsReportedOnce() {
        Run run;
        // A folder made at the list's path makes every save of the list fail.
        QVERIFY(QDir().mkpath(ListPath(run))); // a folder where the file should be
        run.streamPlayer.plays = true;
        MainWindow& form = run.Load();
        Go(form, "http://a.example/1");
        Go(form, "http://a.example/2");
        // Two Go and one delete try three saves, yet only one message box appears.
        Find<QAction>(form, "deleteLastAddressAction")->trigger();
        // The entries in memory still change even though the file cannot be written.
        QCOMPARE(Items(Find<QComboBox>(form, "addressBox")), QStringList{"http://a.example/1"});
        QCOMPARE(run.dialogs.messages.size(), 1);
        QVERIFY(run.dialogs.messages[0].text.contains("could not be saved"));
    }
};

QTEST_MAIN(TestMainWindowStreams)
#include "tst_mainwindowstreams.moc"
