#include "app/form1.h"
#include "platform/linux/wavaudiodevice.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tandix Audio Recorder"));

    WaveAudioDevice device;
    Form1 window(Platform{device});
    window.show();
    return app.exec();
}
