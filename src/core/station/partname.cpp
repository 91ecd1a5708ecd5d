#include "partname.h"

#include <QList>

namespace {

const QString kSeparator = QStringLiteral(" - ");
const QString kIncomplete = QStringLiteral(" (incomplete)");

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

qsizetype Utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Control characters and "/" become blanks, runs of blanks one blank, and
// blanks and dots at the start go.
QString Cleaned(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool blank = true; // nothing yet: a blank would lead
    for (const char32_t c : text.toUcs4()) {
        const bool space = IsControl(c) || c == U'/' || QChar::isSpace(c) ||
                           QChar::category(c) == QChar::Other_Surrogate;
        if (space) {
            blank = true;
            continue;
        }
        if (out.isEmpty() && c == U'.')
            continue;
        if (blank && !out.isEmpty())
            out += QLatin1Char(' ');
        blank = false;
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

// At most `limit` bytes of UTF-8, whole characters only, without a blank at the end.
QString CutToBytes(const QString& text, qsizetype limit) {
    qsizetype bytes = 0;
    QString out;
    for (const char32_t c : text.toUcs4()) {
        bytes += Utf8Length(c);
        if (bytes > limit)
            break;
        out += QString::fromUcs4(&c, 1);
    }
    return out.trimmed();
}

} // namespace

StreamTitle SplitStreamTitle(const QString& text) {
    const qsizetype at = text.indexOf(kSeparator);
    if (at < 0)
        return StreamTitle{{}, text.trimmed()};
    return StreamTitle{text.left(at).trimmed(), text.mid(at + kSeparator.size()).trimmed()};
}

QString PartFileName(const QString& streamTitle, bool incomplete) {
    const StreamTitle parts = SplitStreamTitle(streamTitle);
    const QString artist = Cleaned(parts.artist);
    const QString title = Cleaned(parts.title);
    QString name =
        artist.isEmpty() || title.isEmpty() ? artist + title : artist + kSeparator + title;
    name = Cleaned(name); // the joined name may lead with a dot only now
    if (name.isEmpty())
        return {};
    const QString marking = incomplete ? kIncomplete : QString();
    return CutToBytes(name, kPartNameLimit - marking.toUtf8().size()) + marking;
}
