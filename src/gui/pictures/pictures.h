#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's own pictures, drawn from the SVG files in its resources.
QPixmap SvgPixmap(const QString& resource, QSize size);
// The main window's icon, and the icon of the encoder and help windows.
QIcon ProgramIcon();
QIcon EncoderIcon();
// The mouse pointer over the program's links: its own icon.
QCursor ProgramCursor();
