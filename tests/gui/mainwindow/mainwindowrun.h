#pragma once

// One run of the main window on test doubles, in folders of its own.
#include "doubles/fakeclock.h"
#include "doubles/fakecommanddevice.h"
#include "doubles/fakedialogs.h"
#include "doubles/fakeprogramrunner.h"
#include "doubles/fakeprogramstarter.h"
#include "doubles/fakeshell.h"
#include "doubles/fakesleepinhibitor.h"
#include "doubles/fakestreamplayer.h"
#include "doubles/fakesysteminfo.h"
#include "doubles/fakeunsavedrecordings.h"
#include "doubles/fakewaveinput.h"
#include "gui/mainwindow/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

const QStringList kPrepare{"close all", "open new type waveaudio alias capture",
                           "set capture time format ms"};
const QString kCdStereo =
    "set capture   format tag 1 channels 2 samplespersec 44100 bytespersec 176400 "
    "alignment 4 bitspersample 16";
const QString kBase = "TandixRecording_03-14-2006_21-05to21-47";

// A control of the main window, found by its object name as tools that
// drive a program find it.
template <typename Control> Control* Find(const MainWindow& window, const char* name) {
    Control* control = window.findChild<Control*>(QLatin1String(name));
    if (!control)
        qFatal("The main window has no %s named %s.", Control::staticMetaObject.className(), name);
    return control;
}

// One run of the program: its folders, its doubles and its main window.
struct Run {
    QTemporaryDir dir;
    FakeCommandDevice device;
    FakeDialogs dialogs;
    FakeClock clock;
    FakeShell shell;
    FakeWaveInput waveInput;
    FakeStreamPlayer streamPlayer;
    FakeProgramStarter programStarter;
    FakeProgramRunner programRunner;
    FakeSystemInfo systemInfo;
    FakeUnsavedRecordings unsavedRecordings;
    FakeSleepInhibitor sleepInhibitor;
    std::unique_ptr<MainWindow> form;
    // Everything in the program folder unless a test installs the program.
    ProgramFolders folders;

    Run() {
        QDir(dir.path()).mkpath("program");
        QDir(dir.path()).mkpath("recordings");
        QDir(dir.path()).mkpath("rescue");
        folders = ProgramFolders::Beside(program());
    }
    QString program() const { return dir.filePath("program"); }
    QString recordings() const { return dir.filePath("recordings"); }
    QString rescue() const { return dir.filePath("rescue"); }
    QString settingsPath() const { return dir.filePath("program/tndixrec.tdx"); }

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
    QByteArray Settings() const {

        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    MainWindow& Load() {
        form = std::make_unique<MainWindow>(Platform{
            device, dialogs, clock, shell, waveInput, streamPlayer, programStarter, programRunner,
            systemInfo, unsavedRecordings, sleepInhibitor, folders, rescue()});
        form->Load();
        return *form;
    }
    // The commands sent since start-up prepared the device.
    QStringList CommandsAfterStartUp() const { return device.commands.mid(kPrepare.size()); }

    // One second of recording passes and its tick arrives.
    void Tick() {
        clock.monotonicMs += 1000;
        form->ElapsedTimerTick();
    }

    void RecordAndStopAt(const QTime& stop) {
        Find<QPushButton>(*form, "recordButton")->click();
        clock.now.setTime(stop);
        Find<QPushButton>(*form, "stopButton")->click();
    }
};

inline QString SaveCommand(const QString& folder, const QString& name) {
    return "save capture " + folder + "/" + name;
}
