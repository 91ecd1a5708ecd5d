/*
 * Checks a typed name in a fixed order and refuses it at the first problem. It returns either the
 * finished name, with the recording's ending, or the reason in words the user sees. RenameFailure
 * turns a rename's errno into such a reason.
 */
#include "newname.h"

#include "recordingfile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

namespace {

// What Linux file systems take as one name, in bytes.
constexpr qsizetype kLongestName = 255;

bool IsControl(QChar c) {
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

NewName Refused(const QString& why) {
    return {QString(), why};
}

} // namespace

NewName NewName::For(const QString& current, const QString& typed) {
    const QString ending = RecordingEnding(current);
    QString name = typed.trimmed();
    if (!name.isValidUtf16())
        return Refused(QStringLiteral("The name holds characters that cannot be written."));
    if (name.contains(QLatin1Char('/')))
        return Refused(QStringLiteral("A name cannot contain \"/\"."));
    if (std::any_of(name.begin(), name.end(), IsControl))
        return Refused(
            QStringLiteral("A name cannot contain control characters such as line breaks."));
    const QString typedEnding = RecordingEnding(name);
    if (!typedEnding.isEmpty() && typedEnding.compare(ending, Qt::CaseInsensitive) != 0)
        return Refused(QStringLiteral("The name must end in \"%1\": a new name does not change "
                                      "the recording's format.")
                           .arg(ending));
    // A left-off ending is added: with current "a.wav", "take 2" becomes "take 2.wav". A name that
    // is only ".wav" gets nothing added, since RecordingEnding needs something before the ending.
    // It is then refused just below as empty.
    if (typedEnding.isEmpty() && name.compare(ending, Qt::CaseInsensitive) != 0)
        name += ending;
    if (name.chopped(ending.size()).trimmed().isEmpty())
        return Refused(QStringLiteral("Type a name for the recording."));
    if (name.startsWith(QLatin1Char('.')))
        return Refused(QStringLiteral("A name that begins with \".\" would hide the recording."));
    // Measured in the bytes the file system stores: 200 characters of two bytes each make 400
    // bytes, and that name is refused.
    if (QFile::encodeName(name).size() > kLongestName)
        return Refused(QStringLiteral("The name is too long."));
    return {name, QString()};
}

QString RenameFailure(const QString& fileName, int error) {
    if (error == EEXIST)
        return QStringLiteral("There is already a file named \"%1\": choose another name.")
            .arg(fileName);
    return QStringLiteral("The recording could not be renamed to \"%1\": %2.")
        .arg(fileName, qt_error_string(error));
}
