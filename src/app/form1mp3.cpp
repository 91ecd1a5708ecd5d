// MP3 conversion from the main window: the encoder check on the conversion
// box, the encoder menu items, and the conversion after a recording.
#include "form1.h"

#include "common/paths.h"
#include "mp3/encoder.h"
#include "mp3/form3.h"

#include <QCheckBox>
#include <QSignalBlocker>

bool Form1::EncoderPresent() const {
    const QString program = QLatin1String(kEncoderProgram);
    return FileExists(JoinPath(platform_.folders.EncoderFolder(program), program));
}

void Form1::ShowEncoderNotice() {
    // An installed program says where its encoder goes: the folder that the
    // notice names is the program's own only when it runs from there.
    const ProgramFolders& folders = platform_.folders;
    ShowMessage(EncoderNotice(folders.installed ? folders.settings : QString()),
                Dialogs::Icon::None);
}

// A change of the box's tick: kept and saved when the encoder is there,
// taken back with the notice when it is not.
void Form1::EncoderCheck() {
    if (EncoderPresent()) {
        SaveSettings();
        return;
    }
    {
        const QSignalBlocker quiet(Check1);
        Check1->setCheckState(Qt::Unchecked);
    }
    ShowEncoderNotice();
}

Form3& Form1::LoadedForm3() {
    if (!form3_) {
        form3_ = new Form3(platform_, [this](const QString& text) { ShowMessage(text); });
        connect(form3_, &Form3::helpRequested, this, &Form1::EncoderHelp);
        form3_->Load();
    }
    return *form3_;
}

Form3* Form1::form3() const {
    return form3_;
}

void Form1::ShowEncoderWindow() {

    if (!EncoderPresent()) {
        ShowEncoderNotice();
        return;
    }
    Form3& window = LoadedForm3();
    window.show();
    window.raise();
    window.activateWindow();
}

// Runs the encoder's command after a recording was saved, when the box is
// offered and ticked.
void Form1::ConvertAfterRecording() {
    if (Check1->isHidden() || Check1->checkState() != Qt::Checked)
        return;
    LoadedForm3().RunEncoderCommand();
}
