/*
 * Draws the program's SVG resources into pixmaps at the screen's device pixel ratio. It builds the
 * window icons and the pointer from them at fixed sizes.
 */
#include "pictures.h"

#include <QApplication>
#include <QPainter>
#include <QSvgRenderer>

static void InitResources() {
    Q_INIT_RESOURCE(resources);
}

QPixmap SvgPixmap(const QString& resource, QSize size) {
    // Registers the compiled-in resources before the renderer opens a ":/" path.
    InitResources();
    QSvgRenderer renderer(resource);
    const qreal ratio = qApp->devicePixelRatio();
    // The pixmap holds size times ratio device pixels but is drawn at `size` logical pixels, so it
    // stays sharp. For example, a 24×24 pointer at ratio 2 is 48×48 pixels.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return pixmap;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 64})
        icon.addPixmap(SvgPixmap(QStringLiteral(":/resources/record.svg"), {size, size}));
    return icon;
}

QIcon EncoderIcon() {
    QIcon icon;
    for (int size : {16, 32, 64})
        icon.addPixmap(SvgPixmap(QStringLiteral(":/resources/openfolder.svg"), {size, size}));
    return icon;
}

QCursor ProgramCursor() {
    return QCursor(SvgPixmap(QStringLiteral(":/resources/record.svg"), {24, 24}), 2, 2);
}
