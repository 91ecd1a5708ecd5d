#include "doubles/fakecapture.h"

#include <QFile>
#include <QFileInfo>

CaptureError FakeCapture::Open(const AudioFormat& format, const QString& input) {
    calls.append(Call::Open);
    formats.append(format);
    inputs.append(input);
    return answers.value(Call::Open, CaptureError::None);
}

CaptureError FakeCapture::Start() {
    calls.append(Call::Start);
    return answers.value(Call::Start, CaptureError::None);
}

CaptureError FakeCapture::Pause() {
    calls.append(Call::Pause);
    return answers.value(Call::Pause, CaptureError::None);
}

CaptureError FakeCapture::Resume() {
    calls.append(Call::Resume);
    return answers.value(Call::Resume, CaptureError::None);
}

void FakeCapture::Stop() {
    calls.append(Call::Stop);
}

void FakeCapture::Save(const QString& path) {
    calls.append(Call::Save);
    savePaths.append(path);
    if (!holdSaves)
        FinishSave(answers.value(Call::Save, CaptureError::None));
}

void FakeCapture::FinishSave(CaptureError result) {
    const QString path = savePaths.last();
    result = saveAnswers.value(QFileInfo(path).path(), result);
    if (result == CaptureError::None) {
        QFile file(path);
        if (!file.open(QIODevice::NewOnly))
            result = CaptureError::FileExists;
    }
    emit saveFinished(result);
}
