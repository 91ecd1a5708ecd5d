// MP3 conversion from the main window: the encoder check on the conversion
// box, the encoder menu items, and the conversion after a recording.
#include "mainwindow.h"

#include "gui/pictures/placement.h"

#include <QFileInfo>

#include "core/encoder/encoder.h"
#include "gui/encoderwindow/encoderwindow.h"

#include <QCheckBox>
#include <QSignalBlocker>

bool MainWindow::EncoderPresent() const {
    return platform_.folders.FindEncoder(QLatin1String(kEncoderProgram)).has_value();
}

void MainWindow::ShowEncoderNotice() {
    // An installed program says where its encoder goes: the folder that the
    // notice names is the program's own only when it runs from there.
    const ProgramFolders& folders = platform_.folders;
    ShowMessage(EncoderNotice(folders.installed ? folders.settings : QString()),
                Dialogs::Icon::None);
}

// A change of the box's tick: kept and saved when the encoder is there,
// taken back with the notice when it is not (for this run only: the file
// keeps the tick until another setting is saved).
void MainWindow::EncoderCheck() {
    if (EncoderPresent()) {
        setup_.SetConvertToMp3(convertToMp3Box->checkState());
        return;
    }
    {
        const QSignalBlocker quiet(convertToMp3Box);
        convertToMp3Box->setCheckState(Qt::Unchecked);
    }
    setup_.WithdrawConvertToMp3();
    ShowEncoderNotice();
}

EncoderWindow& MainWindow::LoadedEncoderWindow() {
    if (!encoderWindow_) {
        encoderWindow_ =
            new EncoderWindow(platform_, [this](const QString& text) { ShowMessage(text); });
        connect(encoderWindow_, &EncoderWindow::helpRequested, this, &MainWindow::EncoderHelp);
        encoderWindow_->Load();
    }
    return *encoderWindow_;
}

EncoderWindow* MainWindow::encoderWindow() const {
    return encoderWindow_;
}

void MainWindow::ShowEncoderWindow() {
    if (!EncoderPresent()) {
        ShowEncoderNotice();
        return;
    }
    ShowCentredOver(LoadedEncoderWindow(), this);
}

// A written MP3 is news for the status line; a failure gets a box as well.
void MainWindow::ShowConversionResult(const EncoderJob::Result& result) {
    if (result.written) {
        ShowStatus(QStringLiteral("MP3 written: %1").arg(QFileInfo(result.mp3Path).fileName()),
                   false, result.mp3Path);
        return;
    }
    ShowStatus(result.Message(), true);
    ShowMessage(result.Message(), Dialogs::Icon::Critical);
}
