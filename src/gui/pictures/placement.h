#pragma once

class QWidget;

// Shows `window` centred over `owner` (over the screen while the owner is not
// showing), whole on that screen. A window that already shows stays where
// the user may have moved it, and comes to the front (active, unless it
// shows without activating).
void ShowCentredOver(QWidget& window, const QWidget* owner);

// A widget for `window`'s content, in a scroll area that fills the window:
// on a screen too short for it (a large scale factor) the content scrolls.
QWidget* ScrolledContent(QWidget& window);
