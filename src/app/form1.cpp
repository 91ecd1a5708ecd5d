#include "form1.h"

Form1::Form1(Platform platform, QWidget* parent) : QWidget(parent), platform_(platform) {
    setWindowTitle(QStringLiteral("Tandix Audio Recorder"));
}
