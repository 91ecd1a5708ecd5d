// The program installed with `cmake --install` under a prefix whose bin/ it
// cannot write to, as a package or an installation into ~/.local puts it:
// settings in the user's configuration folder, the encoder from libexec/.
#include "program/installation.h"

#include <QTest>

#include <csignal>

class TestInstalled : public QObject {
    Q_OBJECT

  private slots:
    // The recording folder and the ticks come from the configuration folder,
    // and the installed encoder front end converts without a notice.
    void aScheduledRunReadsItsSettingsAndFindsTheEncoder() {
        Installation installation("60", {}, {}, true, Installation::Layout::Installed);
        QVERIFY(installation.ok());
        const QString settings = installation.path(installation.settingsFolder() + "/tndixrec.tdx");
        QFile file(settings);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        file.close();

        QProcess recorder;
        const QDateTime started = QDateTime::currentDateTime();
        installation.Start(recorder);
        QVERIFY(recorder.waitForStarted());
        QVERIFY2(installation.WaitForCapture(), qPrintable(installation.Errors()));
        QTest::qWait(2000);
        kill(static_cast<pid_t>(recorder.processId()), SIGTERM);
        QVERIFY(recorder.waitForFinished(30000));
        QCOMPARE(recorder.exitCode(), 0);
        QVERIFY(installation.Recording(started).ok);
        QVERIFY2(!installation.Errors().contains("bladeenc"), qPrintable(installation.Errors()));
        QTRY_VERIFY_WITH_TIMEOUT(!installation.SavedFile(".mp3").isEmpty(), 30000);

        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), written);
        QCOMPARE(QDir(installation.path(installation.programFolder()))
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"tandix-audio-recorder"});
    }

    // The program writes its settings back into the configuration folder:
    // a file of an older, shorter form is completed at start-up.
    void itsSettingsAreWrittenInTheConfigurationFolder() {
        Installation installation(QByteArray(), {}, {}, false, Installation::Layout::Installed);
        QVERIFY(installation.ok());
        const QString settings = installation.settingsFolder() + "/tndixrec.tdx";
        QVERIFY(installation.Write(settings, "#FALSE#,#TRUE#,#FALSE#,#FALSE#,#TRUE#\r\n"));
        QProcess program;
        installation.Start(program);
        QVERIFY(program.waitForStarted());
        const QByteArray completed = "#FALSE#,#TRUE#,#FALSE#,#FALSE#,#TRUE#,\"\",0,0,0,\"\"\r\n";
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(installation.path(settings)).size() == completed.size(),
                                 60000);
        kill(static_cast<pid_t>(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        QFile file(installation.path(settings));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), completed);
    }
};

QTEST_GUILESS_MAIN(TestInstalled)
#include "tst_installed.moc"
