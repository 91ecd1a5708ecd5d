/*
 * Checks that CaptureRouter sends each recording to one of two fake captures, the station capture
 * when the plan names a station and the input capture otherwise, and relays only that capture's
 * events.
 */
#include "core/recording/capturerouter.h"
#include "doubles/fakecapture.h"

#include <QSignalSpy>
#include <QTest>

class TestCaptureRouter : public QObject {
    Q_OBJECT

  private slots:
    // Each recording goes to the capture its plan names, and only that
    // capture is heard: a late event of the other one must not reach the
    // recorder.
    void eachRecordingGoesToTheCaptureItsPlanNames() {
        FakeCapture input;
        FakeCapture station;
        CaptureRouter router(input, station);
        QSignalSpy events(&router, &CapturePort::reported);
        QSignalSpy saves(&router, &CapturePort::saveFinished);

        RecordingPlan plan;
        plan.station = StationSource{"http://radio.example/live", true};
        // The plan names a station, so opening, starting, stopping and saving all go to the
        // station capture: four calls there and none on the input.
        QCOMPARE(router.OpenRecording(plan, QString()), CaptureError::None);
        QCOMPARE(router.Start(), CaptureError::None);
        router.Stop();
        router.Save("/music/a.mp3");
        QCOMPARE(station.calls.size(), 4);
        QVERIFY(input.calls.isEmpty());
        QCOMPARE(station.savePaths, QStringList{"/music/a.mp3"});
        QCOMPARE(saves.count(), 1);
        // An event from the unused capture is dropped, while one from the active capture is
        // relayed.
        input.Report(CaptureEvent{CaptureEvent::Kind::ServerLost});
        QCOMPARE(events.count(), 0);
        station.Report(CaptureEvent{CaptureEvent::Kind::ConnectionBack});
        QCOMPARE(events.count(), 1);

        // Without a station, the plan goes to the input capture with the name "mic", and later
        // events from the station are dropped.
        plan.station.reset();
        QCOMPARE(router.OpenRecording(plan, "mic"), CaptureError::None);
        router.Start();
        QCOMPARE(input.inputs, QStringList{"mic"});
        QCOMPARE(station.calls.size(), 4);
        station.Report(CaptureEvent{CaptureEvent::Kind::ConnectionLost});
        input.Report(CaptureEvent{CaptureEvent::Kind::PartStarted});
        QCOMPARE(events.count(), 2);
        QCOMPARE(events.last().at(0).value<CaptureEvent>().kind, CaptureEvent::Kind::PartStarted);
    }
};

QTEST_GUILESS_MAIN(TestCaptureRouter)
#include "tst_capturerouter.moc"
