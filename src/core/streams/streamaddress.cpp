/*
 * Small text helpers for stream addresses and titles; each depends only on its input, except that
 * CleanStreamAddress asks the file system whether the typed name exists.
 */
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
    // One character is kept for the ellipsis: with limit 120, a 200-character title keeps at most
    // 119 characters before "…".
    if (text.size() > limit)
        text = text.left(limit - 1).trimmed() + QChar(0x2026);
    // Rich text that shows the escaped title as it is: "<b>" stays "<b>".
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

QString ElidedForDisplay(const QString& text, int limit) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        // Control characters are mapped before simplified() runs, so a tab (0x09) shows as U+2409
        // and is not merged into a blank; DEL gets its own picture.
        if (c.unicode() < 0x20 && c != QLatin1Char(' '))
            shown += QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7f)
            shown += QChar(0x2421);
        else
            shown += c;
    }
    shown = shown.simplified();
    if (shown.size() <= limit || limit < 3)
        return shown;
    // With limit 10, head is 4 and tail 5, giving 4 + 1 + 5 = 10 characters, so an even limit
    // gives the extra character to the tail.
    const int head = (limit - 1) / 2;
    const int tail = limit - 1 - head;
    return shown.left(head) + QChar(0x2026) + shown.right(tail);
}

QString WithoutControlCharacters(const QString& text) {
    QString clean = text;
    clean.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return clean;
}
