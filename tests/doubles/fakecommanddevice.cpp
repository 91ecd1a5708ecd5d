/*
 * Logs every command and answers from answers. A "save capture PATH" command first runs
 * whileSaving, then, if answered None, creates an empty file at PATH, giving FileExists if one is
 * already there.
 */
#include "doubles/fakecommanddevice.h"

#include <QFile>

DeviceError FakeCommandDevice::Send(const QString& command) {
    commands.append(command);
    const DeviceError answer = answers.value(command, DeviceError::None);
    static const QString kSave = QStringLiteral("save capture ");
    if (command.startsWith(kSave) && whileSaving)
        whileSaving();
    if (answer == DeviceError::None && command.startsWith(kSave)) {
        QFile file(command.mid(kSave.size()));
        if (!file.open(QIODevice::NewOnly))
            return DeviceError::FileExists;
    }
    return answer;
}
