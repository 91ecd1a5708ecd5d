// Real playback on the private audio server and the private Icecast radio:
// what the player plays comes back through the recording input.
#include "app/installation.h"
#include "platform/linux/gststreamplayer.h"
#include "platform/linux/wavaudiodevice.h"
#include "platform/testsignal.h"
#include "recorder/qualitypreset.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace {

// No call on the window thread may hold the window up longer than this.
constexpr qint64 kWindowBudgetMs = 50;

QString Radio(const QString& path) {
    return QStringLiteral("http://127.0.0.1:%1%2")
        .arg(qEnvironmentVariable("TANDIX_RADIO_PORT"), path);
}

// Takes the middle of the sorted values, so a few odd windows, such as the start or end of a
// capture, do not move the result. With 5 values it takes index 2; with 4 values it also takes
// index 2, the higher of the two middle values.
double MedianFrequency(const SoundFile& sound) {
    QVector<double> pitch = WindowFrequencies(sound, 0.1);
    // No windows gives 0. That counts as silence in aSilentServerDoesNotHoldUpTheWindow and misses
    // 440 Hz everywhere else.
    if (pitch.isEmpty())
        return 0;
    std::sort(pitch.begin(), pitch.end());
    return pitch[pitch.size() / 2];
}

} // namespace

class TestStreamAudio : public QObject {
    Q_OBJECT

  private:
    // One folder for the whole run, so the paths built in a _data function name the same files the
    // test body writes.
    QTemporaryDir dir_;

    // The pitch of one second of what the recording input hears now.
    double RecordedFrequency() {
        // The capture is opened, set to CD quality, recorded for a second and saved. A failed
        // record or save returns -1, which fails both the 440 Hz check and the silence check.
        WaveAudioDevice device({dir_.filePath("unsaved"), {}});
        device.Send("open new type waveaudio alias capture");
        device.Send(PresetCommand(PresetFor(Quality::CD, false)));
        if (device.Send("record capture") != DeviceError::None)
            return -1;
        QTest::qWait(1000);
        // The millisecond stamp keeps repeated captures in one run from overwriting each other.
        const QString path =
            dir_.filePath(QStringLiteral("heard-%1.wav").arg(QDateTime::currentMSecsSinceEpoch()));
        if (device.Send("save capture " + path) != DeviceError::None)
            return -1;
        return MedianFrequency(ReadSoundFile(path));
    }

    // Navigate, timed: it must return at once.
    static void Navigate(StreamPlayer& player, const QString& address) {
        // Only the Navigate call itself is timed, not the playback that follows.
        QElapsedTimer clock;
        clock.start();
        player.Navigate(address);
        // A failure here returns only from this helper. The test is already marked failed, and the
        // caller goes on.
        QVERIFY2(clock.elapsed() <= kWindowBudgetMs,
                 qPrintable(QString("%1 ms").arg(clock.elapsed())));
    }

  private slots:
    void playsTheAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("Icecast MP3 stream") << Radio("/live.mp3");
        QTest::newRow("M3U playlist") << Radio("/live.mp3.m3u");
        // This file does not exist yet when the row is built; the test body writes it before
        // navigating.
        QTest::newRow("local WAV file") << dir_.filePath("a440.wav");
    }

    void playsTheAddress() {
        QFETCH(QString, address);
        // Rewritten for every row, though only the local WAV row plays it.
        QVERIFY(WriteSineFile(
            dir_.filePath("a440.wav"), 10, [](double) { return 440.0; }, 0.5));
        GstStreamPlayer player;
        QSignalSpy playing(&player, &StreamPlayer::playing);
        QSignalSpy failed(&player, &StreamPlayer::failed);
        Navigate(player, address);
        // The failure message is the reason from the first failed emission, its second argument.
        QVERIFY2(playing.wait(3000),
                 failed.isEmpty() ? "" : qPrintable(failed.first().at(1).toString()));
        // The address reported must be the one given, so the playlist row reports the .m3u
        // address.
        QCOMPARE(playing.first().first().toString(), address);
        // Gives the sound time to reach the recording input before the one-second capture.
        QTest::qWait(500);
        const double frequency = RecordedFrequency();
        // Accepts 425 to 455 Hz.
        QVERIFY2(std::abs(frequency - 440) <= 15, qPrintable(QString::number(frequency)));
        QVERIFY(failed.isEmpty());
    }

    void theStreamTitleArrives() {
        GstStreamPlayer player;
        QSignalSpy titles(&player, &StreamPlayer::titleChanged);
        Navigate(player, Radio("/live.mp3"));
        // Polls until one titleChanged emission carries exactly this title, for up to 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(titles.contains(QVariantList{QString("Tandix Test Tone")}), 5000);
    }

    void unplayableAddressesFailWithAReason_data() {
        QTest::addColumn<QString>("address");
        // Listening on port 0 lets the system pick a free port. Closing it leaves a port with
        // nothing behind it, so the connection is refused.
        QTcpServer probe; // a port that nothing listens on
        probe.listen(QHostAddress::LocalHost);
        const quint16 closed = probe.serverPort();
        probe.close();
        QTest::newRow("connection refused")
            << QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(closed);
        QTest::newRow("not found") << Radio("/nosuch.mp3");
        QTest::newRow("no such file") << dir_.filePath("missing.mp3");
        QTest::newRow("not audio") << dir_.filePath("text.txt");
    }

    void unplayableAddressesFailWithAReason() {
        QFETCH(QString, address);
        // Written for every row so the "not audio" row has an existing file that holds no sound.
        QFile text(dir_.filePath("text.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(QByteArray(4096, 'x'));
        text.close();
        GstStreamPlayer player;
        QSignalSpy failed(&player, &StreamPlayer::failed);
        Navigate(player, address);
        QVERIFY(failed.wait(8000));
        // The extra 200 ms would catch a second failure report, which the next check rejects.
        QTest::qWait(200);
        QCOMPARE(failed.size(), 1);

        QCOMPARE(failed.first().at(0).toString(), address);
        const QString reason = failed.first().at(1).toString();
        QVERIFY(!reason.isEmpty());
        qInfo("%s: %s", qPrintable(address), qPrintable(reason));
    }

    // A server that takes the connection and then sends nothing holds up
    // neither playing nor replacing the address.
    void aSilentServerDoesNotHoldUpTheWindow() {
        // The server never accepts, so the connection waits in its pending queue and no data is
        // ever sent.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        GstStreamPlayer player;
        Navigate(player, QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(silent.serverPort()));
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 8000);
        QTest::qWait(300);
        // Created after the first Navigate, so only the replacement address can satisfy it.
        QSignalSpy playing(&player, &StreamPlayer::playing);
        Navigate(player, Radio("/live.mp3"));
        QVERIFY(playing.wait(3000));
        // An empty address stops playback.
        Navigate(player, QString()); // stops
        QTest::qWait(300);
        // Under 1 Hz means no pitch was found. A failed capture gives -1, which also fails this
        // check.
        QVERIFY(std::abs(RecordedFrequency()) < 1); // silence once stopped
    }

    // A scheduled start with "Start stream when Audio Recorder opens" ticked
    // plays the stream and records it.
    void aScheduledRunRecordsTheStream() {
        Installation installation("60", Radio("/live.mp3").toUtf8());
        QVERIFY(installation.ok());
        QProcess recorder;
        const QDateTime started = QDateTime::currentDateTime();
        // The recorder must still run after 4 s, must end on SIGTERM within 15 s, and must exit
        // with code 0.
        installation.Start(recorder);
        QVERIFY(recorder.waitForStarted());
        QTest::qWait(4000);
        QVERIFY(recorder.state() == QProcess::Running);
        kill(static_cast<pid_t>(recorder.processId()), SIGTERM);
        QVERIFY(recorder.waitForFinished(15000));
        QCOMPARE(recorder.exitCode(), 0);

        const SoundFile sound = installation.Recording(started);
        QVERIFY(sound.ok);
        SoundFile tail = sound; // the stream needs a moment to start
        // Only the second half of the first channel is measured, because the first half holds the
        // stream's start-up.
        tail.firstChannel = sound.firstChannel.mid(sound.firstChannel.size() / 2);
        const double frequency = MedianFrequency(tail);
        QVERIFY2(std::abs(frequency - 440) <= 15, qPrintable(QString::number(frequency)));
    }
};

QTEST_GUILESS_MAIN(TestStreamAudio)
#include "tst_streamaudio.moc"
