/*
 * Reads and writes the comma-separated one-line records of the older settings files, and loads
 * such files from disk with limits on their type and size. ReadFields splits the first line into
 * fields, and ClassifyBare types the unquoted ones as Boolean words, numbers or strings.
 * SettingsField converts a field back to text, a Boolean or an integer, and WriteSettingsRecord
 * writes the inverse form with strings quoted and a CR LF at the end. ReadSettingsFileBytes marks
 * a file damaged when it cannot be opened for any reason other than absence, is not a regular
 * file, fails to read, or runs past the size limit.
 */
#include "settingsrecord.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kTrueWord = "#TRUE#";
const QByteArray kFalseWord = "#FALSE#";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsSignedDigits(QByteArrayView text) {
    // An empty view or a lone sign is not a number: for "-" the start is 1, which equals the size.
    const qsizetype start = (text.startsWith('+') || text.startsWith('-')) ? 1 : 0;
    if (start == text.size())
        return false;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// An unquoted field: a Boolean word, a signed number, or a string.
SettingsField ClassifyBare(QByteArrayView text) {
    if (text.isEmpty())
        return {};
    if (text == kTrueWord)
        return SettingsField::boolean(true);
    if (text == kFalseWord)
        return SettingsField::boolean(false);
    if (IsSignedDigits(text)) {
        // Digits that overflow qint64, such as twenty nines, fail toLongLong and stay a string
        // with their text.
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (ok)
            return SettingsField::number(value);
    }
    // Text is decoded with the local 8-bit encoding, the same one WriteSettingsRecord uses to
    // encode strings.
    return SettingsField::string(QString::fromLocal8Bit(text));
}

QByteArrayView FirstLine(QByteArrayView text) {
    const qsizetype end = text.indexOf('\n');
    QByteArrayView line = end < 0 ? text : text.first(end);
    // The CR of a CR LF line end, as WriteSettingsRecord writes it, stays on the line until it is
    // dropped here.
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// One pass over the first line, looking at views of it: a file of nothing but
// commas costs one small step per field.
QList<SettingsField> ReadFields(QByteArrayView text) {
    const QByteArrayView line = FirstLine(text);
    QList<SettingsField> fields;
    // An empty first line has no fields at all, whereas a line holding a single comma gives two
    // absent fields.
    if (line.isEmpty())
        return fields;
    // One field per comma plus one is the most the line can hold, since a comma inside quotes
    // makes no field, so the list never grows while it fills.
    fields.reserve(line.count(',') + 1);

    qsizetype pos = 0;
    while (true) {
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        qsizetype comma;
        if (pos < line.size() && line[pos] == '"') {
            // A quoted field runs to the next quote; anything after it up to
            // the comma is dropped.
            const qsizetype close = line.indexOf('"', pos + 1);
            // An unclosed quote takes the rest of the line as its string, and the record ends
            // there.
            const qsizetype end = close < 0 ? line.size() : close;
            fields.append(
                SettingsField::string(QString::fromLocal8Bit(line.sliced(pos + 1, end - pos - 1))));
            // For example, "a"x,5 gives the string a and then the number 5, with x dropped.
            comma = close < 0 ? -1 : line.indexOf(',', close + 1);
        } else {
            comma = line.indexOf(',', pos);
            QByteArrayView bare = line.sliced(pos, (comma < 0 ? line.size() : comma) - pos);
            // Leading blanks were skipped above and trailing ones are trimmed here, so " 12 "
            // reads as the number 12.
            while (!bare.isEmpty() && IsBlank(bare.back()))
                bare.chop(1);
            fields.append(ClassifyBare(bare));
        }
        if (comma < 0)
            break;
        pos = comma + 1;
    }
    return fields;
}

} // namespace

SettingsField SettingsField::boolean(bool value) {
    SettingsField field;
    field.kind_ = Kind::Boolean;
    field.boolean_ = value;
    return field;
}

SettingsField SettingsField::number(qint64 value) {
    SettingsField field;
    field.kind_ = Kind::Number;
    field.number_ = value;
    return field;
}

SettingsField SettingsField::string(const QString& value) {
    SettingsField field;
    field.kind_ = Kind::String;
    field.string_ = value;
    return field;
}

QString SettingsField::textForm() const {
    switch (kind_) {
    case Kind::Boolean:
        return boolean_ ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Number:
        return QString::number(number_);
    case Kind::String:
        return string_;
    case Kind::Absent:
        break;
    }
    return QString();
}

bool SettingsField::toBoolean() const {
    switch (kind_) {
    case Kind::Boolean:
        return boolean_;
    case Kind::Number:
        return number_ != 0;
    case Kind::String:
        // Only the exact text True is true, so "true" or "1" as strings are false.
        return string_ == QLatin1String("True");
    case Kind::Absent:
        break;
    }
    return false;
}

qint64 SettingsField::toInteger(bool* ok) const {
    *ok = true;
    switch (kind_) {
    case Kind::Absent:
        return 0;
    case Kind::Boolean:
        // A Boolean converts the way the stored files have always read it:
        // true is -1, false is 0.
        return boolean_ ? -1 : 0;
    case Kind::Number:
        return number_;
    case Kind::String:
        break;
    }
    // A string converts only when, once trimmed, it is an optional sign followed by digits. " 7 "
    // gives 7, while "7x" fails and gives 0. An overflowing number also leaves ok false.
    const QByteArray digits = string_.trimmed().toLatin1();
    if (!IsSignedDigits(digits)) {
        *ok = false;
        return 0;
    }
    return digits.toLongLong(ok);
}

const SettingsField& SettingsRecord::field(qsizetype index) const {
    // Any index outside the record, negative included, gives a shared absent field. Callers can
    // therefore ask for field 9 of a shorter record.
    static const SettingsField absent;
    return index >= 0 && index < fields_.size() ? fields_[index] : absent;
}

QByteArray WriteSettingsRecord(const QList<SettingsField>& fields) {
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        const SettingsField& field = fields[i];
        switch (field.kind()) {
        case SettingsField::Kind::Boolean:
            // A Boolean is written as its marker word, which ClassifyBare reads back as a Boolean.
            out += field.toBoolean() ? kTrueWord : kFalseWord;
            break;
        case SettingsField::Kind::Number:
            out += field.textForm().toLatin1();
            break;
        case SettingsField::Kind::String:
            // A string is always quoted, so text such as 12 or #TRUE# reads back as a string
            // rather than a number or a Boolean.
            out += '"' + field.textForm().toLocal8Bit() + '"';
            break;
        // An absent field writes nothing but its comma, and reads back as absent.
        case SettingsField::Kind::Absent:
            break;
        }
    }
    out += "\r\n";
    return out;
}

SettingsRecord ReadSettingsRecord(const QByteArray& text) {
    return SettingsRecord(ReadFields(text));
}

SettingsFileBytes ReadSettingsFileBytes(const QString& path) {
    SettingsFileBytes result;
    // O_NONBLOCK so that opening a FIFO returns at once instead of waiting
    // for a writer; the type check below then refuses it.
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file, or a missing folder on the way to it, is not damage and just gives no
        // bytes. Any other failure, such as a refused permission, counts as damage.
        result.damaged = errno != ENOENT && errno != ENOTDIR;
        return result;
    }
    struct stat info {};
    // Anything but a regular file, a FIFO or a device included, is refused as damaged without
    // being read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        result.damaged = true;
        return result;
    }

    // One byte past the limit tells an oversized file from one that fits.
    // The size from fstat is only a first guess: some files report none, and
    // a file may grow while it is read.
    constexpr qsizetype kWanted = kSettingsFileSizeLimit + 1;
    QByteArray& bytes = result.bytes;
    // For example, a 100-byte file starts with a 4096-byte buffer. A file reported larger than the
    // limit starts at kWanted, so a single read can show that it is too big. The buffer doubles
    // whenever it fills.
    bytes.resize(std::clamp<qsizetype>(info.st_size + 1, 4096, kWanted));
    qsizetype filled = 0;
    while (filled < kWanted) {
        if (filled == bytes.size())
            bytes.resize(std::min(bytes.size() * 2, kWanted));
        const ssize_t got = read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        // A read cut short by a signal is tried again rather than taken as the end.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            result.damaged = true;
        // Zero bytes means end of file. A failed read keeps whatever was read before it.
        if (got <= 0)
            break;
        filled += got;
    }
    close(fd);
    // A file past the limit is cut to exactly the limit and marked damaged, so its first part
    // still reads.
    if (filled > kSettingsFileSizeLimit) {
        filled = kSettingsFileSizeLimit;
        result.damaged = true;
    }
    bytes.truncate(filled);
    return result;
}

SettingsRecord ReadSettingsFile(const QString& path) {
    const SettingsFileBytes file = ReadSettingsFileBytes(path);
    return SettingsRecord(ReadFields(file.bytes), file.damaged);
}

bool WriteSettingsFile(const QString& path, const QList<SettingsField>& fields) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray record = WriteSettingsRecord(fields);
    // A short write cancels the save, so the existing file keeps its bytes.
    if (file.write(record) != record.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
