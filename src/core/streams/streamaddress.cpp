#include "streamaddress.h"

#include <QFileInfo>
#include <QRegularExpression>

QString CleanStreamAddress(const QString& typed) {
    const QString address = typed.trimmed();
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    // An absolute path is a file, there or not ("there is no such file").
    if (address.isEmpty() || scheme.match(address).hasMatch() ||
        address.startsWith(QLatin1Char('/')) || QFileInfo::exists(address))
        return address;
    return QStringLiteral("http://") + address;
}

QString TitleForTip(const QString& title, int limit) {
    QString text = title.simplified();
    if (text.size() > limit)
        text = text.left(limit - 1).trimmed() + QChar(0x2026);
    // Rich text that shows the escaped title as it is: "<b>" stays "<b>".
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}
