#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Whether Qt can find a display to open the window on, given the program's
// arguments and its environment. It answers no only where Qt would end the
// program for want of one: the X11 platform (Qt's choice when none is named
// in QT_QPA_PLATFORM or with -platform, outside a Wayland session) without
// DISPLAY, and with no WAYLAND_DISPLAY either when Qt chooses. Any other
// platform (offscreen, wayland, vnc...) is left to Qt.
bool DisplayAvailable(const QStringList& arguments, const QProcessEnvironment& environment);

// The one line that says why the window cannot open and what to do instead,
// with its line end.
QString NoDisplayMessage();
