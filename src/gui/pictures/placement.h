#pragma once

class QWidget;

// Shows `window` centred over `owner` (over the screen while the owner is not
// showing), whole on that screen. A window that already shows stays where
// the user may have moved it, and comes to the front (active, unless it
// shows without activating).
void ShowCentredOver(QWidget& window, const QWidget* owner);
