#pragma once

// One run of the main window on test doubles, in folders of its own.
#include "core/run/recordingrun.h"
#include "core/setup/recordingsetup.h"
#include "doubles/fakecapture.h"
#include "doubles/fakeclock.h"
#include "doubles/fakedesktop.h"
#include "doubles/fakedialogs.h"
#include "doubles/fakelevelinput.h"
#include "doubles/fakeprogramrunner.h"
#include "doubles/fakesleepinhibitor.h"
#include "doubles/fakestreamplayer.h"
#include "doubles/fakeunsavedrecordings.h"
#include "gui/mainwindow/mainwindow.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

const QString kBase = "TandixRecording_03-14-2006_21-05to21-47";

// A control of the main window, found by its object name as tools that
// drive a program find it.
template <typename Control> Control* Find(const MainWindow& window, const char* name) {
    Control* control = window.findChild<Control*>(QLatin1String(name));
    if (!control)
        qFatal("The main window has no %s named %s.", Control::staticMetaObject.className(), name);
    return control;
}

// Picks the entry that reads `text` with the arrow keys, as a person may:
// each step is a pick, as one from the list is.
inline void Choose(QComboBox* box, const QString& text) {
    QVERIFY2(box->findText(text) >= 0, qPrintable(text));
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != text; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), text);
}

// One run of the program: its folders, its doubles and its main window.
struct Run {
    QTemporaryDir dir;
    FakeCapture capture;
    FakeDialogs dialogs;
    FakeClock clock;
    FakeDesktop desktop;
    FakeLevelInput levelInput;
    FakeStreamPlayer streamPlayer;
    FakeProgramRunner programRunner;
    FakeUnsavedRecordings unsavedRecordings;
    FakeSleepInhibitor sleepInhibitor;
    // The input the window takes instead of the fake one, when set.
    LevelInput* realInput = nullptr;
    // The capture the recorder takes instead of the fake one, when set.
    CapturePort* realCapture = nullptr;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<RecordingSetup> setup;
    std::unique_ptr<RecordingRun> run;
    std::unique_ptr<MainWindow> form;
    QStringList notifications; // what a command-line run told
    // Everything in the program folder unless a test installs the program.
    ProgramFolders folders;

    Run() {
        capture.clock = &clock; // sound flows while the clock runs
        QDir(dir.path()).mkpath("program");
        QDir(dir.path()).mkpath("recordings");
        QDir(dir.path()).mkpath("rescue");
        folders = ProgramFolders::Beside(program());
    }
    QString program() const { return dir.filePath("program"); }
    QString recordings() const { return dir.filePath("recordings"); }
    QString rescue() const { return dir.filePath("rescue"); }
    QString settingsPath() const { return dir.filePath("program/tndixrec.tdx"); }
    // The file format, 16-bit mono, sound activation and splitting.
    QString choicesPath() const { return dir.filePath("program/recording.conf"); }

    void WriteFile(const QString& path, const QByteArray& bytes) const {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void WriteSettings(const QByteArray& line) const { WriteFile(settingsPath(), line + "\r\n"); }
    void WriteFolder(const QString& folder) const {
        WriteFile(dir.filePath("program/tndixrec2.tdx"), "\"" + folder.toLocal8Bit() + "\"\r\n");
    }
    // An encoder in the program folder: any readable file named bladeenc.
    void InstallEncoder() const { WriteFile(dir.filePath("program/bladeenc"), "#!/bin/sh\n"); }
    QByteArray Settings() const { return Read(settingsPath()); }
    QByteArray Choices() const { return Read(choicesPath()); }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Starts the program as main() does: a recording that the settings start
    // first, then the window. `request` starts a command-line run instead.
    MainWindow& Load(std::optional<RecordingRequest> request = std::nullopt) {
        form.reset();
        run.reset();
        recorder = std::make_unique<Recorder>(
            RecorderPorts{realCapture ? *realCapture : capture, clock, sleepInhibitor,
                          unsavedRecordings, [this] { return rescue(); }});
        setup = std::make_unique<RecordingSetup>(folders.settings);
        setup->Load();
        run = std::make_unique<RecordingRun>(
            *recorder, *setup,
            RunPorts{.programRunner = programRunner,
                     .folders = folders,
                     .inputExists =
                         [this](const QString& input) {
                             for (const LevelInput::Device& device : Input().Devices()) {
                                 if (device.source == input)
                                     return true;
                             }
                             return false;
                         },
                     .makeFolder = [](const QString& folder) { return QDir().mkpath(folder); },
                     .notify = [this](const QString&, const QString& body,
                                      bool) { notifications << body; },
                     .scheduleOf = [](const QString&) { return std::optional<Schedule>(); },
                     .results = nullptr,
                     .now = [this] { return clock.now; }});
        if (request)
            run->Start({RunOrigin::CommandLine, *request, {}});
        else if (setup->startedWhenOpened())
            run->Start({RunOrigin::Opened, {}, {}});
        form = std::make_unique<MainWindow>(Platform{dialogs, desktop, Input(), streamPlayer,
                                                     programRunner, unsavedRecordings, folders,
                                                     [this] { return rescue(); }},
                                            *recorder, *setup, *run);
        form->Load();
        return *form;
    }

    LevelInput& Input() { return realInput ? *realInput : levelInput; }

    // One second of recording passes and its tick arrives.
    void Tick() {
        clock.monotonicMs += 1000;
        recorder->Tick();
    }

    void RecordAndStopAt(const QTime& stop) {
        Find<QPushButton>(*form, "recordButton")->click();
        clock.now.setTime(stop);
        Find<QPushButton>(*form, "stopButton")->click();
    }
};
