// Scheduled recordings as systemd user timers, with systemctl played by the
// test, and the "Scheduled Tasks" window and its form on them.
#include "core/schedules/scheduleresults.h"
#include "gui/scheduledtasks/schedulecolumns.h"
#include "gui/scheduledtasks/scheduledtaskswindow.h"
#include "gui/scheduledtasks/scheduleeditor.h"
#include "platform/linux/desktop/systemdtimers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>

namespace {

// SystemdTimers is given this as its program, and ExecStart() expects it as the first quoted word
// of every service line.
const QString kProgram = QStringLiteral("/opt/t/tandix-audio-recorder");
// The clock the form and window read, through Choices(). A daily 08:00 start therefore next runs
// "Mon 21 Dec 08:00", later the same day. A 06:30 start next runs "Tue 22 Dec 06:30", because
// 06:30 has already gone by. A single start at 06:59 or at 07:00 is refused as past.
const QDateTime kNow(QDate(2026, 12, 21), QTime(7, 0)); // a Monday
// The tests pick sources by index, so the order matters: 0 is the chosen input (no input, no
// stream), 1 the monitor, 3 the station and 4 the default input. An entry whose input or stream
// matches a recording gives that recording's label in the Source column.
const QList<ScheduleSource> kSources{{"The input chosen in Tools > Recording Input", "", ""},
                                     {"What the computer plays", "monitor", ""},
                                     {"USB microphone", "alsa_input.usb-mic", ""},
                                     {"Radio Example", "", "http://radio.example/live"},
                                     {"The default input", "default", ""}};
// Daily at 20:00. It is shown as "Daily at 20:00" once a GatedScheduler lists it.
const Schedule kDaily{Schedule::Repeat::Daily, {}, QTime(20, 0), {}};
// At 20:00 every day, as an older version wrote it.
const ScheduledRecording kOlderDaily{kDaily, false, std::nullopt};
// The status text while a job waits on the scheduler. The ellipsis is a single character, so the
// comparisons must use this string exactly.
const QString kAsking = QStringLiteral("Asking systemd…");

// It offers kSources and `folder` as the default output folder. The folder chooser answers an
// empty string, which the form treats as a cancel and so keeps the folder. The time is always
// kNow, so next-run texts and "has passed" checks do not depend on the real clock.
ScheduleChoices Choices(const QString& folder) {
    return {[] { return kSources; }, [folder] { return folder; },
            [](QWidget*, const QString&) { return QString(); }, [] { return kNow; }};
}

// systemctl and systemd-analyze as the test wants them: each call is logged,
// and enable and disable link the timer into timers.target.wants as
// systemctl does, which is where SystemdTimers learns whether it is enabled.
class FakeSystemd {
  public:
    // `units` is the unit folder. enable and disable create its timers.target.wants subfolder when
    // needed.
    explicit FakeSystemd(QString units) : units_(std::move(units)) {}

    // When false, show-environment fails with exit code 1 and a bus error as output. The window
    // quotes that output in its status.
    bool managerRunning = true;
    // A nonzero value makes every enable return this code before any link is made, as a refused
    // schedule would.
    int enableResult = 0;

    // It returns a copy taken under the lock, because Runner() may be appending from a pool thread
    // at the same time.
    QStringList Calls() {
        const QMutexLocker locker(&mutex_);
        return calls_;
    }
    // Each call is logged as the program and its arguments joined by single spaces, e.g.
    // "systemctl --user enable --now NAME.timer". That is why tests can compare whole command
    // lines. The return value is the exit code, and `output` is written only for the failing
    // show-environment.
    SystemdTimers::Runner Runner() {
        return [this](const QString& program, const QStringList& arguments, QString* output) {
            const QMutexLocker locker(&mutex_);
            calls_ << (program + ' ' + arguments.join(' '));
            if (arguments.contains("show-environment") && !managerRunning) {
                *output = "Failed to connect to bus: No medium found";
                return 1;
            }
            // The unit is always the last argument. For "enable --now NAME.timer" the link points
            // from wants/NAME.timer to the timer file in the unit folder.
            const bool enable = arguments.contains("enable");
            // The failure comes before linking, so a refused enable leaves the timer unlinked, as
            // if it had never been enabled.
            if (enable && enableResult != 0)
                return enableResult;
            if (enable || arguments.contains("disable")) {
                const QDir wants(units_ + "/timers.target.wants");
                // The first enable may come before the wants folder exists, and QFile::link would
                // fail without it.
                wants.mkpath(".");
                if (enable)
                    QFile::link(units_ + '/' + arguments.last(), wants.filePath(arguments.last()));
                else
                    QFile::remove(wants.filePath(arguments.last()));
            }
            // Every other call succeeds and leaves `output` unchanged: daemon-reload, restart,
            // systemd-analyze calendar, and enable or disable when allowed.
            return 0;
        };
    }

  private:
    QString units_;
    // It guards calls_ and the reads of the two settings inside Runner(), which may run on the
    // window's pool threads.
    QMutex mutex_;
    QStringList calls_;
};

// The real timers on the test's unit folder, and the results beside them.
struct Harness {
    // Member order matters here. systemd is declared before timers, so it is built first, and the
    // Runner handed to timers captures a live FakeSystemd.
    Harness(const QString& units, const QString& results)
        : systemd(units), timers(units, kProgram, {}, systemd.Runner()), results(results) {}
    // A job of a window that a failed check left behind still uses these.
    ~Harness() { QThreadPool::globalInstance()->waitForDone(); }

    FakeSystemd systemd;
    SystemdTimers timers;
    // The last result of each timer, read and written in the results folder.
    ScheduleResults results;
};

// A scheduler as slow as the test wants: each List() waits for a permit of
// `gate`. It notices when two threads call it at once.
class GatedScheduler : public TaskScheduler {
  public:
    // These are the entries the first List() returns. Add() appends to them.
    explicit GatedScheduler(QList<Entry> entries) : entries_(std::move(entries)) {}
    ~GatedScheduler() override;

    // It never waits on the gate, but it counts as a call, so it running alongside List() would
    // mark an overlap.
    bool Available(QString*) override {
        const Call call(this);
        return true;
    }
    QList<Entry> List() override;
    // The new entry is named "added-N", where N is the count before adding: after "first" it is
    // "added-1". It is enabled, and the empty string means success. The next List() then returns
    // both entries, so the window shows two rows.
    QString Add(const ScheduledRecording& recording) override {
        const Call call(this);
        entries_ << Entry{QStringLiteral("added-%1").arg(entries_.size()), recording, true};
        return {};
    }
    // Change, SetEnabled and Remove succeed at once and are not counted as calls.
    QString Change(const QString&, const ScheduledRecording&) override { return {}; }
    QString SetEnabled(const QString&, bool) override { return {}; }
    QString Remove(const QString&) override { return {}; }

    // It starts with no permits, so each List() blocks until the test calls release().
    QSemaphore gate;
    std::atomic<int> listing{0}; // List() calls begun
    std::atomic<int> listed{0};  // and answered
    // Set when a second call enters while one is still inside. It is never cleared.
    std::atomic<bool> overlapped{false};

  private:
    // A guard held for the length of a counted call. Its constructor raises inside_ and its
    // destructor lowers it, so a count above one means two threads are in the scheduler together.
    struct Call {
        explicit Call(GatedScheduler* scheduler) : scheduler(scheduler) {
            if (++scheduler->inside_ > 1)
                scheduler->overlapped = true;
        }
        ~Call() { --scheduler->inside_; }
        GatedScheduler* scheduler;
    };

    // How many counted calls are running right now.
    std::atomic<int> inside_{0};
    QList<Entry> entries_; // the jobs' alone
};

GatedScheduler::~GatedScheduler() {
    // Jobs still waiting (after a failed check) must not outlive the scheduler.
    gate.release(1000);
    // The release must come first. Waiting while a List() is still blocked on the gate would never
    // return.
    QThreadPool::globalInstance()->waitForDone();
}

// listing is raised before the wait, so the test can see that a call has begun while it is still
// blocked. listed is raised only after a permit arrives.
QList<TaskScheduler::Entry> GatedScheduler::List() {
    const Call call(this);
    ++listing;
    gate.acquire();
    ++listed;
    return entries_;
}

// The texts of the first `columns` columns of top-level row `row`, which must exist. The default
// of 5 includes the last-result column.
QStringList Row(const QTreeWidget* tree, int row, int columns = 5) {
    QStringList texts;
    for (int column = 0; column < columns; ++column)
        texts << tree->topLevelItem(row)->text(column);
    return texts;
}

// Returns the whole line for `key`, e.g. "OnCalendar=*-*-* 09:30:00". A missing key gives an empty
// string. A missing file gives "(no PATH)", so a failed comparison shows why.
QString UnitLine(const QString& path, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(no " + path + ")";
    // MultilineOption makes ^ and $ match at each line of the unit file, not only at its start and
    // end.
    const QRegularExpression line("^" + key + "=.*$", QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(file.readAll())).captured(0);
}

// The service's command line for the timer `name` recording with `arguments`
// into `folder`, each word quoted as the unit files have it.
QString ExecStart(const QString& name, const QString& arguments, const QString& folder) {
    // The arguments are split on single spaces, so they must not hold spaces themselves. The
    // folder ("My Recordings" has one) is therefore added as a single word after --output. For
    // name N the line starts "ExecStart=\"/opt/t/tandix-audio-recorder\" \"--record\"
    // \"--no-window\" \"--scheduled\" \"N\"".
    QStringList words{kProgram, "--record", "--no-window", "--scheduled", name};
    words << arguments.split(' ') << "--output" << folder;
    for (QString& word : words)
        word = '"' + word + '"';
    return "ExecStart=" + words.join(' ');
}

// Daily at 08:00 and not waking the computer. It records 15 minutes of CD-quality stereo WAV from
// the station's stream into `folder`, with no input named. It is listed as "Radio Example" because
// that stream is in kSources.
ScheduledRecording StationAtEight(const QString& folder) {
    RecordingRequest request{
        15, Quality::CD, Channels::Stereo, "wav", "", "http://radio.example/live", folder};
    return {Schedule{Schedule::Repeat::Daily, {}, QTime(8, 0), {}}, false, request};
}

} // namespace

// QTest runs each private slot as a test, calling init() before each. A slot with a _data twin
// runs once per row of that table.
class TestScheduledTasks : public QObject {
    Q_OBJECT

  private:
    // One temporary folder serves the whole run. init() empties only its units and results folders
    // between tests.
    QTemporaryDir dir_;
    QString Units() const { return dir_.filePath("systemd/user"); }
    QString Results() const { return dir_.filePath("results"); }
    QString Folder() const { return dir_.filePath("My Recordings"); }
    // Only files are counted, so the timers.target.wants folder is left out. They are sorted by
    // name, so NAME.service comes before NAME.timer.
    QStringList UnitFiles() const { return QDir(Units()).entryList(QDir::Files, QDir::Name); }
    QString UnitPath(const QString& file) const { return QDir(Units()).filePath(file); }
    // The single timer's name, from its files.
    QString OnlyTimer() const {
        const QStringList files = UnitFiles();
        // With exactly one timer, files[0] is its .service, and dropping those 8 characters leaves
        // the name. Any other count gives an empty name, and the following checks then fail.
        return files.size() == 2 ? files[0].chopped(8) : QString(); // ".service"
    }
    // As an older version wrote them: the program without options.
    QString WriteOlderTimer() const {
        // A timer at 06:30 every day whose service runs the program with no options. It is listed
        // with no length and "uses the main window's settings".
        const QString name = "tandix-recording-20240101-063000";
        // The wants folder and the link below mark the timer enabled, just as FakeSystemd's enable
        // would.
        QDir(Units()).mkpath("timers.target.wants");
        QFile timer(UnitPath(name + ".timer")), service(UnitPath(name + ".service"));
        // An empty name tells the caller that the files could not be written.
        if (!timer.open(QIODevice::WriteOnly) || !service.open(QIODevice::WriteOnly))
            return QString();
        timer.write("[Timer]\nOnCalendar=*-*-* 06:30:00\nUnit=" + name.toUtf8() + ".service\n");
        service.write("[Service]\nExecStart=/usr/bin/tandix-audio-recorder\n");
        QFile::link(timer.fileName(), UnitPath("timers.target.wants/" + name + ".timer"));
        return name;
    }

  private slots:
    // This clears the timers and results of the previous test, so OnlyTimer() and UnitFiles() see
    // only this test's files.
    void init() {
        QDir(Units()).removeRecursively();
        QDir(Results()).removeRecursively();
    }

    // This checks the exact order of calls: the manager check, then the calendar check of the
    // OnCalendar expression, a reload, and enabling with --now. It then reads the timer back
    // through List() unchanged. It is enabled because of the link enable made.
    void addWritesAndEnablesATimer() {
        Harness harness(Units(), Results());
        const ScheduledRecording recording = StationAtEight(Folder());
        QCOMPARE(harness.timers.Add(recording), QString());
        const QString name = OnlyTimer();
        QVERIFY(name.startsWith("tandix-recording-"));
        QCOMPARE(harness.systemd.Calls(),
                 QStringList({"systemctl --user show-environment",
                              "systemd-analyze calendar *-*-* 08:00:00",
                              "systemctl --user daemon-reload",
                              "systemctl --user enable --now " + name + ".timer"}));
        const QList<TaskScheduler::Entry> listed = harness.timers.List();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].name, name);
        QCOMPARE(listed[0].recording, recording);
        QVERIFY(listed[0].enabled);
    }

    // offered decides whether kSources is passed. An unoffered source is described in lower case,
    // shown by its input name, or, for a long stream address, kept as its first 19 and last 20
    // characters around an ellipsis. An older timer always reads "uses the main window's
    // settings".
    void theSourceColumnNamesWhatIsRecorded_data() {
        QTest::addColumn<bool>("older");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stream");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("shown");
        QTest::newRow("an offered station")
            << false << ""
            << "http://radio.example/live" << true << "Radio Example";
        QTest::newRow("an offered input") << false << "monitor"
                                          << "" << true << "What the computer plays";
        QTest::newRow("the chosen input")
            << false << ""
            << "" << false << "the input chosen in Tools > Recording Input";
        QTest::newRow("the default input") << false << "default"
                                           << "" << false << "the default input";
        QTest::newRow("what the computer plays") << false << "monitor"
                                                 << "" << false << "what the computer plays";
        QTest::newRow("a source by name") << false << "alsa_input.usb-mic"
                                          << "" << false << "alsa_input.usb-mic";
        QTest::newRow("a long station address")
            << false << ""
            << "http://streams.example.org/radio/one/high-quality/live.mp3" << false
            << "http://streams.exam…igh-quality/live.mp3";
        QTest::newRow("an older timer") << true << ""
                                        << "" << true << "uses the main window's settings";
    }

    void theSourceColumnNamesWhatIsRecorded() {
        QFETCH(bool, older);
        QFETCH(QString, input);
        QFETCH(QString, stream);
        QFETCH(bool, offered);
        QFETCH(QString, shown);
        // An older timer keeps kOlderDaily's empty request. Every other row gets a request with
        // only the input, stream and folder filled in.
        ScheduledRecording recording = kOlderDaily;
        if (!older)
            recording.request = RecordingRequest{15, {}, {}, "", input, stream, Folder()};
        QCOMPARE(SourceText(recording, offered ? kSources : QList<ScheduleSource>()), shown);
    }

    // day counts from Monday, so 1 is Tuesday, and source is an index into kSources. A source of 0
    // adds no --input or --stream, while 4 adds "--input default". The expected row holds the
    // schedule, next run, length and source; the next run follows from kNow.
    void theFormAddsWhatTheListShows_data() {
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("day"); // Monday 0; -1 none
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("source"); // in kSources
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("channels");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("wake");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QStringList>("row");
        QTest::newRow("daily from a station")
            << "daily" << QTime(8, 0) << QDate() << -1 << 15 << 3 << "CD"
            << "Stereo"
            << "WAV" << false
            << "--minutes 15 --quality cd --channels stereo --format wav --stream "
               "http://radio.example/live"
            << QStringList{"Daily at 08:00", "Mon 21 Dec 08:00", "15 min", "Radio Example"};
        QTest::newRow("Tuesdays from the chosen input")
            << "weekdays" << QTime(10, 0) << QDate() << 1 << 90 << 0 << "Radio"
            << "Mono 16-bit"
            << "FLAC" << false << "--minutes 90 --quality radio --channels mono16 --format flac"
            << QStringList{"Tue at 10:00", "Tue 22 Dec 10:00", "90 min",
                           "The input chosen in Tools > Recording Input"};
        QTest::newRow("Tuesdays from the default input")
            << "weekdays" << QTime(10, 0) << QDate() << 1 << 90 << 4 << "Radio"
            << "Mono 16-bit"
            << "FLAC" << false
            << "--minutes 90 --quality radio --channels mono16 --format flac --input default"
            << QStringList{"Tue at 10:00", "Tue 22 Dec 10:00", "90 min", "The default input"};
        QTest::newRow("once tomorrow from what the computer plays, waking")
            << "once" << QTime(20, 0) << QDate(2026, 12, 22) << -1 << 30 << 1 << "Telephone"
            << "Stereo"
            << "Opus" << true
            << "--minutes 30 --quality telephone --channels stereo --format opus --input monitor"
            << QStringList{"Once on Tue 22 Dec 2026 at 20:00", "Tue 22 Dec 20:00", "30 min",
                           "What the computer plays"};
    }

    void theFormAddsWhatTheListShows() {
        QFETCH(QString, repeat);
        QFETCH(QTime, time);
        QFETCH(QDate, date);
        QFETCH(int, day);
        QFETCH(int, minutes);
        QFETCH(int, source);
        QFETCH(QString, quality);
        QFETCH(QString, channels);
        QFETCH(QString, format);
        QFETCH(bool, wake);
        QFETCH(QString, arguments);
        QFETCH(QStringList, row);
        Harness harness(Units(), Results());
        ScheduledTasksWindow window(harness.timers, harness.results, Choices(Folder()));
        window.show();
        QCOMPARE(window.windowTitle(), QString("Scheduled Tasks"));
        // The window lists the schedules on a pool thread, and Add stays disabled until that job
        // answers, so the test waits.
        QTRY_VERIFY(window.addButton->isEnabled());
        QCOMPARE(window.schedules->topLevelItemCount(), 0);

        window.addButton->click();
        QVERIFY(window.editor);
        ScheduleEditor& form = *window.editor;
        QVERIFY(form.isVisible());
        // While the form is open, Add stays disabled so only one form can exist.
        QVERIFY(!window.addButton->isEnabled());
        form.time->setTime(time);
        (repeat == "once" ? form.once : repeat == "daily" ? form.daily : form.weekdays)->click();
        if (date.isValid())
            form.date->setDate(date);
        // A click toggles the day on, since the form starts with none for these rows.
        if (day >= 0)
            form.days[day]->click();
        form.minutes->setValue(minutes);
        form.source->setCurrentIndex(source);
        form.quality->setCurrentText(quality);
        form.channels->setCurrentText(channels);
        form.format->setCurrentText(format);
        form.wake->setChecked(wake);
        form.buttons->button(QDialogButtonBox::Ok)->click();
        // Saving also runs off the GUI thread, so the new row appears only later. The form is gone
        // and no problem is reported.
        QTRY_COMPARE(window.schedules->topLevelItemCount(), 1);
        QVERIFY(!window.editor);
        QCOMPARE(window.status->text(), QString());

        const QString name = OnlyTimer();
        QCOMPARE(UnitLine(UnitPath(name + ".service"), "ExecStart"),
                 ExecStart(name, arguments, Folder()));
        QCOMPARE(UnitLine(UnitPath(name + ".timer"), "WakeSystem"),
                 wake ? QString("WakeSystem=true") : QString("WakeSystem=false"));
        // The fifth column, the last result, is empty because the timer has not run yet.
        QCOMPARE(Row(window.schedules, 0), row << QString());
    }

    // A single start is refused both at 06:59 and at exactly 07:00, so it must be strictly later
    // than kNow. The last row's Choices("") leaves the form with no folder.
    void theFormRefusesWhatCannotBeScheduled_data() {
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("problem");
        QTest::newRow("weekdays without a day")
            << "weekdays" << QTime(9, 0) << Folder() << "Choose at least one day.";
        QTest::newRow("a single start that has passed")
            << "once" << QTime(6, 59) << Folder() << "That time has passed already.";
        QTest::newRow("a single start now")
            << "once" << QTime(7, 0) << Folder() << "That time has passed already.";
        QTest::newRow("no folder") << "daily" << QTime(9, 0) << ""
                                   << "Choose a folder for the recordings.";
    }

    // A refused OK leaves the form open with its problem shown, and its result stays Rejected, so
    // no caller would save it.
    void theFormRefusesWhatCannotBeScheduled() {
        QFETCH(QString, repeat);
        QFETCH(QTime, time);
        QFETCH(QString, folder);
        QFETCH(QString, problem);
        ScheduleEditor form(Choices(folder));
        form.open();
        (repeat == "once" ? form.once : repeat == "daily" ? form.daily : form.weekdays)->click();
        // The date is today, so the two single-start rows are judged against 07:00 on the same
        // day.
        form.date->setDate(kNow.date());
        form.time->setTime(time);
        form.buttons->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(form.problem->text(), problem);
        QVERIFY(form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    void aFolderIsChosenAndACancelKeepsIt() {
        // The first, empty answer acts as a cancel. Both calls are asked for Folder(), which
        // proves that the cancel left the folder unchanged.
        QStringList answers{"", "/music/Evening"};
        QStringList asked;
        ScheduleChoices choices = Choices(Folder());
        choices.chooseFolder = [&](QWidget*, const QString& current) {
            asked << current;
            return answers.takeFirst();
        };
        ScheduleEditor form(choices);
        QCOMPARE(form.folder->text(), Folder());
        form.chooseFolderButton->click();
        QCOMPARE(form.folder->text(), Folder());
        form.chooseFolderButton->click();
        QCOMPARE(form.folder->text(), QString("/music/Evening"));
        QCOMPARE(asked, QStringList({Folder(), Folder()}));
        QCOMPARE(form.recording().request->output, QString("/music/Evening"));
    }

    // The timer is added directly, so the window starts with one row. Editing it must keep its
    // name and its two files, rewrite OnCalendar and ExecStart, and restart the timer.
    void anEditRewritesTheTimerAndRestartsIt() {
        Harness harness(Units(), Results());
        const ScheduledRecording recording = StationAtEight(Folder());
        QCOMPARE(harness.timers.Add(recording), QString());
        const QString name = OnlyTimer();
        ScheduledTasksWindow window(harness.timers, harness.results, Choices(Folder()));
        window.show();
        QTRY_COMPARE(window.schedules->topLevelItemCount(), 1);
        QTRY_VERIFY(window.addButton->isEnabled());

        QTreeWidgetItem* item = window.schedules->topLevelItem(0);
        // A double-click is a click followed by the second press.
        const QPoint centre = window.schedules->visualItemRect(item).center();
        // The first click selects the row under the cursor.
        QTest::mouseClick(window.schedules->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(window.schedules->viewport(), Qt::LeftButton, {}, centre);
        QVERIFY(window.editor);
        QCOMPARE(window.editor->recording(), recording);
        window.editor->time->setTime(QTime(9, 30));
        window.editor->minutes->setValue(45);
        // accept() saves just as OK does once the form's checks pass.
        window.editor->accept();
        QTRY_COMPARE(window.schedules->topLevelItem(0)->text(0), QString("Daily at 09:30"));

        QCOMPARE(Row(window.schedules, 0, 4),
                 QStringList({"Daily at 09:30", "Mon 21 Dec 09:30", "45 min", "Radio Example"}));
        QCOMPARE(UnitLine(UnitPath(name + ".timer"), "OnCalendar"),
                 QString("OnCalendar=*-*-* 09:30:00"));
        QCOMPARE(UnitLine(UnitPath(name + ".service"), "ExecStart"),
                 ExecStart(name,
                           "--minutes 45 --quality cd --channels stereo --format wav --stream "
                           "http://radio.example/live",
                           Folder()));
        QVERIFY(harness.systemd.Calls().contains("systemctl --user restart " + name + ".timer"));
        // An edit makes no second timer.
        QCOMPARE(UnitFiles().size(), 2);
    }

    // Choosing a row enables the toggle without asking systemd anything. Its text names the change
    // that a click would make. A disabled timer shows "off" as its next run and is drawn in the
    // palette's disabled text colour.
    void enableAndDisableAreAskedOfSystemd() {
        Harness harness(Units(), Results());
        QCOMPARE(harness.timers.Add(StationAtEight(Folder())), QString());
        const QString name = OnlyTimer();
        ScheduledTasksWindow window(harness.timers, harness.results, Choices(Folder()));
        window.show();
        QTRY_COMPARE(window.schedules->topLevelItemCount(), 1);
        QTRY_VERIFY(window.addButton->isEnabled());
        QVERIFY(!window.enableButton->isEnabled());
        const qsizetype asked = harness.systemd.Calls().size();
        window.schedules->setCurrentItem(window.schedules->topLevelItem(0));
        QVERIFY(window.enableButton->isEnabled());
        QCOMPARE(harness.systemd.Calls().size(), asked); // choosing asks systemd nothing
        QCOMPARE(window.enableButton->text(), QString("Disable"));
        QCOMPARE(window.schedules->topLevelItem(0)->foreground(0), QBrush());

        window.enableButton->click();
        QTRY_COMPARE(window.schedules->topLevelItem(0)->text(1), QString("off"));
        QVERIFY(
            harness.systemd.Calls().contains("systemctl --user disable --now " + name + ".timer"));
        QCOMPARE(window.enableButton->text(), QString("Enable"));
        QCOMPARE(window.schedules->topLevelItem(0)->foreground(0).color(),
                 window.palette().color(QPalette::Disabled, QPalette::Text));

        // Only calls made after this point are searched, so the enable is known to come after the
        // disable.
        const qsizetype before = harness.systemd.Calls().size();
        window.enableButton->click();
        // Once enabled again, the next run is worked out afresh, and 08:00 is still later than
        // kNow.
        QTRY_COMPARE(window.schedules->topLevelItem(0)->text(1), QString("Mon 21 Dec 08:00"));
        QVERIFY(harness.systemd.Calls().mid(before).contains("systemctl --user enable --now " +
                                                             name + ".timer"));
        QCOMPARE(window.enableButton->text(), QString("Disable"));
    }

    // Next run is "Tue 22 Dec 06:30" because 06:30 has passed at kNow. The form fills what the
    // older timer lacks with defaults: 60 minutes, the chosen input, CD, Stereo, WAV, the Choices
    // folder and no waking. Saving then writes all of them as options.
    void anOlderTimerIsEditedFromTheDefaults() {
        Harness harness(Units(), Results());
        const QString name = WriteOlderTimer();
        ScheduledTasksWindow window(harness.timers, harness.results, Choices(Folder()));
        window.show();
        QTRY_COMPARE(window.schedules->topLevelItemCount(), 1);
        QCOMPARE(Row(window.schedules, 0, 4), QStringList({"Daily at 06:30", "Tue 22 Dec 06:30", "",
                                                           "uses the main window's settings"}));

        QTRY_VERIFY(window.addButton->isEnabled());
        window.schedules->setCurrentItem(window.schedules->topLevelItem(0));
        window.editButton->click();
        QVERIFY(window.editor);
        const ScheduleEditor& form = *window.editor;
        QVERIFY(form.daily->isChecked());
        QCOMPARE(form.time->time(), QTime(6, 30));
        QCOMPARE(form.minutes->value(), 60);
        QCOMPARE(form.source->currentText(),
                 QString("The input chosen in Tools > Recording Input"));
        QCOMPARE(form.quality->currentText(), QString("CD"));
        QCOMPARE(form.channels->currentText(), QString("Stereo"));
        QCOMPARE(form.format->currentText(), QString("WAV"));
        QCOMPARE(form.folder->text(), Folder());
        QVERIFY(!form.wake->isChecked());
        window.editor->accept();

        QTRY_COMPARE(window.schedules->topLevelItem(0)->text(2), QString("60 min"));
        QCOMPARE(window.schedules->topLevelItem(0)->text(3),
                 QString("The input chosen in Tools > Recording Input"));
        QCOMPARE(
            UnitLine(UnitPath(name + ".service"), "ExecStart"),
            ExecStart(name, "--minutes 60 --quality cd --channels stereo --format wav", Folder()));
        QVERIFY(harness.systemd.Calls().contains("systemctl --user restart " + name + ".timer"));
    }

    // The result shows as its time in the "ddd d MMM HH:mm" form, then a colon and its message.
    // Deleting the schedule must remove both unit files and the stored result.
    void aLastResultShowsAndGoesWithItsSchedule() {
        Harness harness(Units(), Results());
        QCOMPARE(harness.timers.Add(StationAtEight(Folder())), QString());
        const QString name = OnlyTimer();
        QVERIFY(harness.results.Write(
            name, {QDateTime(QDate(2026, 12, 15), QTime(8, 15)), true,
                   "Recorded 15:00 of Radio Example → /music/Radio Example.wav"}));
        ScheduledTasksWindow window(harness.timers, harness.results, Choices(Folder()));
        window.show();
        QTRY_COMPARE(window.schedules->topLevelItemCount(), 1);
        QCOMPARE(window.schedules->topLevelItem(0)->text(4),
                 QString("Tue 15 Dec 08:15: Recorded 15:00 of Radio Example → "
                         "/music/Radio Example.wav"));

        QTRY_VERIFY(window.addButton->isEnabled());
        window.schedules->setCurrentItem(window.schedules->topLevelItem(0));
        window.deleteButton->click();
        QTRY_COMPARE(window.schedules->topLevelItemCount(), 0);
        QVERIFY(UnitFiles().isEmpty());
        // After the delete, Read finds no result for the name.
        QVERIFY(!harness.results.Read(name));
        QCOMPARE(window.status->text(), QString());
    }

    // Every enable fails, so the form's default schedule is refused. The status explains it, and
    // the files written for it must be gone again.
    void aRefusedScheduleIsExplainedAndLeavesNoFiles() {
        Harness harness(Units(), Results());
        harness.systemd.enableResult = 1;
        ScheduledTasksWindow window(harness.timers, harness.results, Choices(Folder()));
        window.show();
        QTRY_VERIFY(window.addButton->isEnabled());
        window.addButton->click();
        QVERIFY(window.editor);
        window.editor->accept();
        QTRY_VERIFY(window.status->text().startsWith("systemd did not take the schedule"));
        QCOMPARE(window.schedules->topLevelItemCount(), 0);
        QVERIFY(UnitFiles().isEmpty());
    }

    // The timer files are still read, so the older timer is listed. Even with a row chosen, all
    // four buttons stay disabled. QVERIFY2 names the button that is wrongly enabled.
    void withoutTheUserManagerNothingIsOffered() {
        Harness harness(Units(), Results());
        harness.systemd.managerRunning = false;
        WriteOlderTimer();
        ScheduledTasksWindow window(harness.timers, harness.results, Choices(Folder()));
        window.show();
        QTRY_COMPARE(
            window.status->text(),
            QString("The systemd user manager is not running for you (Failed to connect "
                    "to bus: No medium found), so scheduled recordings cannot be made or "
                    "changed here. Help > Tandix Audio Recorder Help tells how to schedule "
                    "recordings with cron instead."));
        QCOMPARE(window.schedules->topLevelItemCount(), 1);
        window.schedules->setCurrentItem(window.schedules->topLevelItem(0));
        for (QPushButton* button :
             {window.addButton, window.editButton, window.enableButton, window.deleteButton})
            QVERIFY2(!button->isEnabled(), qPrintable(button->text()));
    }

    void theWindowStaysFreeWhileSystemdIsSlow() {
        GatedScheduler scheduler({{"first", kOlderDaily, true}});
        const ScheduleResults results(Results());
        ScheduledTasksWindow window(scheduler, results, Choices(Folder()));
        window.show();
        // The first List() has begun and is blocked, so the window's job is still waiting.
        QTRY_COMPARE(scheduler.listing.load(), 1);

        // systemd has not answered, yet the window handles events.
        bool eventsRun = false;
        // This only runs if the GUI thread is free while List() blocks.
        QTimer::singleShot(0, &window, [&] { eventsRun = true; });
        QTRY_VERIFY(eventsRun);
        QCOMPARE(window.status->text(), kAsking);
        QVERIFY(!window.addButton->isEnabled());

        scheduler.gate.release();
        QTRY_COMPARE(window.schedules->topLevelItemCount(), 1);
        QCOMPARE(window.schedules->topLevelItem(0)->text(0), QString("Daily at 20:00"));
        QCOMPARE(window.status->text(), QString());
        QVERIFY(window.addButton->isEnabled());

        // While an added schedule is on its way nothing else can be changed;
        // the chosen one stays chosen.
        window.schedules->setCurrentItem(window.schedules->topLevelItem(0));
        // The window must save with Add and then list again, one call after the other on its job.
        window.addButton->click();
        QVERIFY(window.editor);
        window.editor->daily->click();
        window.editor->accept();
        // A second List() has begun, so Add has returned and the new list is waiting on the gate.
        QTRY_COMPARE(scheduler.listing.load(), 2);
        QCOMPARE(window.status->text(), kAsking);
        QVERIFY(!window.addButton->isEnabled());
        QVERIFY(!window.deleteButton->isEnabled());
        scheduler.gate.release();
        QTRY_COMPARE(window.schedules->topLevelItemCount(), 2);
        // The reload must not move the selection off the row chosen before the add.
        QCOMPARE(window.schedules->currentItem()->text(0), QString("Daily at 20:00"));
        QVERIFY(window.addButton->isEnabled());
        QVERIFY(window.deleteButton->isEnabled());
        // Add, Available and the List() calls never ran at the same time.
        QVERIFY(!scheduler.overlapped);
    }

    void aWindowClosedWhileSystemdIsSlowLetsTheJobFinish() {
        GatedScheduler scheduler({{"first", kOlderDaily, true}});
        const ScheduleResults results(Results());
        // With WA_DeleteOnClose, close() deletes the window, and the QPointer then turns null.
        QPointer<ScheduledTasksWindow> closed =
            new ScheduledTasksWindow(scheduler, results, Choices(Folder()));
        closed->setAttribute(Qt::WA_DeleteOnClose);
        closed->show();
        QTRY_COMPARE(scheduler.listing.load(), 1);
        closed->close();
        QTRY_VERIFY(!closed); // deleted while its job still waits on systemd

        // A new window's job waits for the old one, whose answer goes nowhere.
        ScheduledTasksWindow reopened(scheduler, results, Choices(Folder()));
        reopened.show();
        // The status is checked at once, without waiting, so the new window shows it as soon as it
        // is shown.
        QCOMPARE(reopened.status->text(), kAsking);
        // One permit goes to each List(). listed reaching 2 shows the old job finished too, after
        // its window was deleted.
        scheduler.gate.release(2);
        QTRY_COMPARE(reopened.schedules->topLevelItemCount(), 1);
        QCOMPARE(scheduler.listed.load(), 2);
        QCOMPARE(reopened.status->text(), QString());
        QVERIFY(!scheduler.overlapped);
    }
};

// QTEST_MAIN builds the application and runs the class's tests. The .moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestScheduledTasks)
#include "tst_scheduledtasks.moc"
