/*
 * Draws the clip light as a rounded lamp. It is a lighter shade of the failure colour when lit, a
 * much darker one when unlit, and the stopped colour when dimmed and unlit. SetLit and SetDimmed
 * repaint only on a real change, and SetLit also keeps the accessible description in step.
 */
#include "cliplight.h"

#include "gui/pictures/colours.h"

#include <QPainter>

ClipLight::ClipLight(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus); // the mouse puts it out; it is no stop on the way through
    setToolTip(QStringLiteral("Lights when the sound reaches full scale. Click to put it out."));
    setAccessibleDescription(QStringLiteral("not clipped"));
}

void ClipLight::SetLit(bool lit) {
    if (lit == lit_)
        return;
    lit_ = lit;
    setAccessibleDescription(lit ? QStringLiteral("clipped") : QStringLiteral("not clipped"));
    update();
}

void ClipLight::SetDimmed(bool dimmed) {
    if (dimmed == dimmed_)
        return;
    dimmed_ = dimmed;
    update();
}

void ClipLight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the antialiased outline falls wholly inside the widget.
    const QRectF lamp = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = lit_ ? kFailureColour.lighter(150) : kFailureColour.darker(300);
    if (dimmed_ && !lit_)
        fill = kStoppedColour;
    painter.setPen(lit_ ? kFailureColour.darker(150) : kStoppedColour.darker(150));
    painter.setBrush(fill);
    painter.drawRoundedRect(lamp, 2, 2);
}
