// The recording setup over its settings files: what it reads as the window
// shows it, the bytes each change writes, and the one input rule.
#include "core/recording/qualitypreset.h"
#include "core/settings/settingsrecord.h"
#include "core/setup/recordingsetup.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Folder {
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    void Write(const char* name, const QByteArray& bytes) const {
        QFile file(Path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Read(const char* name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
};

constexpr char kMain[] = "tndixrec.tdx";
constexpr char kChoices[] = "recording.conf";

} // namespace

class TestRecordingSetup : public QObject {
    Q_OBJECT

  private slots:
    // The files read as the window shows them: one quality, CD before Radio
    // before Telephone and CD without any; stereo unless "Mono" alone; 16
    // bits only for mono; minutes the box does not offer are no limit.
    void loadReadsWhatTheWindowShows_data() {
        QTest::addColumn<QByteArray>("main");
        QTest::addColumn<QByteArray>("choices");
        QTest::addColumn<AudioFormat>("format");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<int>("convert");
        QTest::newRow("first start")
            << QByteArray() << QByteArray() << FormatFor(Quality::CD, Channels::Stereo) << "" << 0;
        QTest::newRow("radio mono, ticked")
            << QByteArray("#FALSE#,#TRUE#,#FALSE#,#TRUE#,#FALSE#,\"60\",1,0,0,\"\"\r\n")
            << QByteArray() << FormatFor(Quality::Radio, Channels::Mono) << "60" << 2;
        QTest::newRow("every quality, both channels")
            << QByteArray("#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,\"7\",0,0,0,\"\"\r\n")
            << QByteArray("mono-16-bit=true\n") << FormatFor(Quality::CD, Channels::Stereo) << "7"
            << 0;
        QTest::newRow("telephone mono 16-bit, minutes not offered")
            << QByteArray("#TRUE#,#FALSE#,#FALSE#,#TRUE#,#FALSE#,\"61\",2,0,0,\"\"\r\n")
            << QByteArray("mono-16-bit=true\n") << FormatFor(Quality::Telephone, Channels::Mono16)
            << "" << 1;
    }

    void loadReadsWhatTheWindowShows() {
        QFETCH(QByteArray, main);
        QFETCH(QByteArray, choices);
        QFETCH(AudioFormat, format);
        QFETCH(QString, minutes);
        QFETCH(int, convert);
        Folder folder;
        if (!main.isEmpty())
            folder.Write(kMain, main);
        if (!choices.isEmpty())
            folder.Write(kChoices, choices);
        RecordingSetup setup(folder.dir.path());
        setup.Load();
        QCOMPARE(setup.format(), format);
        QCOMPARE(setup.minutesText(), minutes);
        QCOMPARE(int(setup.convertToMp3()), convert);
        QCOMPARE(folder.Read(kMain), main.isEmpty() ? QByteArray("(none)") : main); // read only
    }

    // Each change writes its file at once, in the bytes the program has
    // always written, and says so once; the same value again writes nothing.
    void eachChangeWritesItsFile() {
        Folder folder;
        RecordingSetup setup(folder.dir.path());
        setup.Load();
        QSignalSpy changed(&setup, &RecordingSetup::changed);
        setup.SetQuality(Quality::Radio);
        QCOMPARE(folder.Read(kMain), "#FALSE#,#TRUE#,#FALSE#,#FALSE#,#TRUE#,\"\",0,0,0,\"\"\r\n");
        setup.SetChannels(Channels::Mono16);
        setup.SetMinutesText("90");
        setup.SetConvertToMp3(Qt::Checked);
        setup.SetStreamAddress("http://radio.example/live");
        QCOMPARE(folder.Read(kMain), "#FALSE#,#TRUE#,#FALSE#,#TRUE#,#FALSE#,\"90\",1,0,0,"
                                     "\"http://radio.example/live\"\r\n");
        QVERIFY(folder.Read(kChoices).contains("mono-16-bit=true"));
        setup.SetFolder("/music/my shows");
        QCOMPARE(folder.Read("tndixrec2.tdx"), "\"/music/my shows\"\r\n");
        setup.SetInput("alsa_input.usb");
        QCOMPARE(folder.Read("tndixrec4.tdx"), "\"alsa_input.usb\"\r\n");
        QCOMPARE(changed.size(), 8); // the channels change two files, told twice
        // Read back as written.
        RecordingSetup again(folder.dir.path());
        again.Load();
        QCOMPARE(again.format(), FormatFor(Quality::Radio, Channels::Mono16));
        QCOMPARE(again.folder(), "/music/my shows");
        QCOMPARE(again.input(), "alsa_input.usb");
        QFile::remove(folder.Path(kMain));
        setup.SetQuality(Quality::Radio);
        setup.SetFolder("/music/my shows");
        QCOMPARE(changed.size(), 8);
        QCOMPARE(folder.Read(kMain), "(none)");
    }

    // The window's start-up completes an older, shorter main file, and leaves
    // a damaged one until a setting changes; a conversion withdrawn for want
    // of the encoder is not written.
    void theWindowsStartUpWritesBackTheMainFile() {
        Folder folder;
        folder.Write(kMain, "#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"5\",1,0,0\r\n");
        RecordingSetup setup(folder.dir.path());
        setup.Load();
        setup.WriteBackMainFile();
        const QByteArray completed = "#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"5\",1,0,0,\"\"\r\n";
        QCOMPARE(folder.Read(kMain), completed);
        setup.WithdrawConvertToMp3();
        QCOMPARE(setup.convertToMp3(), Qt::Unchecked);
        QCOMPARE(folder.Read(kMain), completed);
        setup.SetMinutesText("10");
        QCOMPARE(folder.Read(kMain), "#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"10\",0,0,0,\"\"\r\n");

        // Too large to be the program's own: damaged.
        const QByteArray damaged = "#FALSE#,#TRUE#,#FALSE#,#FALSE#,#TRUE#,\"\",0,0,0\r\n" +
                                   QByteArray(kSettingsFileSizeLimit, ' ');
        folder.Write(kMain, damaged);
        setup.Load();
        QCOMPARE(setup.quality(), Quality::Radio); // used as far as it reads
        setup.WriteBackMainFile();
        QCOMPARE(folder.Read(kMain), damaged);
    }

    // The chosen input records when the server has it; else the default,
    // saying which input is gone.
    void theInputRule_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("notice");
        QTest::newRow("never chosen") << ""
                                      << ""
                                      << "";
        QTest::newRow("present") << "mic"
                                 << "mic"
                                 << "";
        QTest::newRow("gone") << "usb"
                              << ""
                              << "The recording input \"usb\" is not there any more; the "
                                 "default input is used instead.";
    }

    void theInputRule() {
        QFETCH(QString, chosen);
        QFETCH(QString, input);
        QFETCH(QString, notice);
        Folder folder;
        RecordingSetup setup(folder.dir.path());
        setup.SetInput(chosen);
        const InputChoice choice =
            setup.InputToRecord([](const QString& name) { return name == "mic"; });
        QCOMPARE(choice.input, input);
        QCOMPARE(choice.Notice(), notice);
    }
};

QTEST_GUILESS_MAIN(TestRecordingSetup)
#include "tst_recordingsetup.moc"
