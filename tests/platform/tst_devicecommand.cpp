// The capture device's command language, and its answers to commands that
// need no audio server.
#include "platform/linux/devicecommand.h"
#include "platform/linux/wavaudiodevice.h"

#include <QTemporaryDir>
#include <QTest>

// Registers DeviceError with Qt's meta-type system, so that it can serve as a QTest data column
// and be compared with QCOMPARE in the table-driven tests below.
Q_DECLARE_METATYPE(DeviceError)

class TestDeviceCommand : public QObject {
    Q_OBJECT

  private slots:
    // Each row pairs a save command with the path the parser must return. The path is everything
    // after "save capture " and its one separating blank, kept as it stands, so inner blanks and
    // words that are also command keywords stay in it.
    void saveTakesTheWholeRestOfTheLine_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "save capture /music/a.wav"
                               << "/music/a.wav";
        QTest::newRow("blanks") << "save capture /My Music/take  one .wav"
                                << "/My Music/take  one .wav";
        // Two blanks follow the alias here: the first separates, and the second belongs to the
        // path, which gives " /x.wav".
        QTest::newRow("leading blank kept") << "save capture  /x.wav"
                                            << " /x.wav";
        QTest::newRow("keywords in the path") << "save capture /record pause/stop.wav"
                                              << "/record pause/stop.wav";
        // The verb is matched whatever its case, while the alias and path keep theirs.
        QTest::newRow("upper case verb") << "SAVE capture /a.wav"
                                         << "/a.wav";
    }

    void saveTakesTheWholeRestOfTheLine() {
        QFETCH(QString, command);
        QFETCH(QString, path);
        // Parsing needs no device, so only the verb, alias and path of the parsed command are
        // checked.
        const DeviceCommand parsed = ParseDeviceCommand(command);
        QCOMPARE(parsed.verb, DeviceCommand::Verb::Save);
        QCOMPARE(parsed.alias, QString("capture"));
        QCOMPARE(parsed.path, path);
    }

    // The run of three blanks after the alias is skipped, and each keyword takes the integer that
    // follows it. The values form one consistent format: 2 channels × 16 bits gives an alignment
    // of 4 bytes, and 44100 × 4 = 176400 bytes per second.
    void setFormatReadsEachValue() {
        const DeviceCommand parsed =
            ParseDeviceCommand("set capture   format tag 1 channels 2 samplespersec 44100 "
                               "bytespersec 176400 alignment 4 bitspersample 16");
        QCOMPARE(parsed.verb, DeviceCommand::Verb::SetFormat);
        QCOMPARE(parsed.tag, 1);
        QCOMPARE(parsed.channels, 2);
        QCOMPARE(parsed.samplesPerSecond, 44100);
        QCOMPARE(parsed.bytesPerSecond, 176400);
        QCOMPARE(parsed.alignment, 4);
        QCOMPARE(parsed.bitsPerSample, 16);
    }

    // Each command runs on a freshly opened device named "capture".
    void answersEachCommand_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<DeviceError>("answer");

        QTest::newRow("time format") << "set capture time format ms" << DeviceError::None;
        // Consistent 8-bit mono: an alignment of 1 = 1 channel × 1 byte, and 22050 samples × 1 =
        // 22050 bytes per second, so it is accepted.
        QTest::newRow("every preset's form")
            << "set capture   format tag 1 channels 1 samplespersec 22050 bytespersec 22050 "
               "alignment 1 bitspersample 8"
            << DeviceError::None;
        QTest::newRow("seek") << "seek capture to start" << DeviceError::None;
        // Stopping an already stopped device is accepted, whereas pausing one is refused with
        // NotReady.
        QTest::newRow("stop while stopped") << "stop capture" << DeviceError::None;
        QTest::newRow("close") << "close capture" << DeviceError::None;
        QTest::newRow("close all") << "close all" << DeviceError::None;
        QTest::newRow("empty") << "" << DeviceError::UnrecognizedCommand;
        QTest::newRow("unknown verb") << "play capture" << DeviceError::UnrecognizedCommand;
        QTest::newRow("unknown alias") << "record other" << DeviceError::UnknownDevice;
        QTest::newRow("second open")
            << "open new type waveaudio alias capture" << DeviceError::AliasInUse;
        QTest::newRow("other device type")
            << "open new type cdaudio alias cd" << DeviceError::UnknownDevice;
        QTest::newRow("open without alias")
            << "open new type waveaudio" << DeviceError::MissingParameter;
        // An alignment of 4 fits 2 channels of 16 bits, but 44100 × 4 = 176400, not 88200, so the
        // byte rate gives the format away.
        QTest::newRow("byte rate not rate times alignment")
            << "set capture format tag 1 channels 2 samplespersec 44100 bytespersec 88200 "
               "alignment 4 bitspersample 16"
            << DeviceError::UnsupportedFormat;
        // Here 88200 = 44100 × 2 agrees with the alignment, but an alignment of 2 is not 2
        // channels × 2 bytes = 4.
        QTest::newRow("alignment not channels times bytes")
            << "set capture format tag 1 channels 2 samplespersec 44100 bytespersec 88200 "
               "alignment 2 bitspersample 16"
            << DeviceError::UnsupportedFormat;
        QTest::newRow("unknown tag")
            << "set capture format tag 85" << DeviceError::UnsupportedFormat;
        // These figures agree with each other (11025 × 3 = 33075, with alignment 3 for one channel
        // of 3 bytes), yet 24 bits per sample is still refused. The keywords also stand without
        // "format tag".
        QTest::newRow("24-bit") << "set capture bitspersample 24 alignment 3 bytespersec 33075"
                                << DeviceError::UnsupportedFormat;
        // A keyword with nothing after it is a missing parameter, while a word where a number
        // belongs is a bad integer.
        QTest::newRow("value missing") << "set capture channels" << DeviceError::MissingParameter;
        QTest::newRow("value not a number")
            << "set capture channels two" << DeviceError::BadInteger;
        QTest::newRow("unknown keyword")
            << "set capture colour red" << DeviceError::UnrecognizedKeyword;
        QTest::newRow("seek elsewhere")
            << "seek capture to end" << DeviceError::UnrecognizedKeyword;
        QTest::newRow("save without path") << "save capture" << DeviceError::MissingParameter;
        // The device has only just been opened, so the save is refused for want of sound before
        // the path matters.
        QTest::newRow("save with nothing recorded")
            << "save capture /tmp/tandix-never.wav" << DeviceError::NothingRecorded;
        QTest::newRow("pause while stopped") << "pause capture" << DeviceError::NotReady;
        QTest::newRow("record without alias") << "record" << DeviceError::MissingParameter;
    }

    // Every row first opens the device as "capture". That is why "second open" meets an alias
    // already in use and "unknown alias" names a device that does not exist. The server address
    // names a socket that is not there, so only commands that need no audio server can succeed.
    void answersEachCommand() {
        QFETCH(QString, command);
        QFETCH(DeviceError, answer);
        QTemporaryDir dir;
        WaveAudioDevice device({dir.path(), "unix:/nonexistent/tandix/native"});
        QCOMPARE(device.Send("open new type waveaudio alias capture"), DeviceError::None);
        QCOMPARE(device.Send(command), answer);
    }

    void commandsNeedAnOpenDevice() {
        QTemporaryDir dir;
        WaveAudioDevice device({dir.path(), "unix:/nonexistent/tandix/native"});
        // Before any open, a command naming the alias fails with UnknownDevice, yet "close all"
        // succeeds with nothing open.
        QCOMPARE(device.Send("set capture time format ms"), DeviceError::UnknownDevice);
        QCOMPARE(device.Send("close all"), DeviceError::None);
        // The open is accepted in upper case, and after "close capture" the alias is unknown
        // again.
        QCOMPARE(device.Send("OPEN NEW TYPE WAVEAUDIO ALIAS capture"), DeviceError::None);
        QCOMPARE(device.Send("close capture"), DeviceError::None);
        QCOMPARE(device.Send("stop capture"), DeviceError::UnknownDevice);
    }
};

QTEST_GUILESS_MAIN(TestDeviceCommand)
#include "tst_devicecommand.moc"
