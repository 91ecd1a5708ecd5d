#pragma once

#include <QColor>

// The program's colours, each defined once.
inline const QColor kPanelColour(174, 184, 189); // the option panels and the meters' track
inline const QColor kLabelColour(0, 0, 128);     // captions over the background
inline const QColor kLitColour(34, 220, 253);    // the recorded time and running meters
inline const QColor kStoppedColour(0, 64, 64);   // meters that are off
inline const QColor kPausedColour(236, 192, 19); // the Pause button while paused
inline const QColor kFailureColour(160, 0, 0);   // lines that say what failed
