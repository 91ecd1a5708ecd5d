#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One field of a settings record: the comma-separated text line that every
// settings file of the program holds.
class SettingsField {
  public:
    enum class Kind { Absent, Boolean, Number, String };

    SettingsField() = default;
    static SettingsField boolean(bool value);
    static SettingsField number(qint64 value);
    static SettingsField string(const QString& value);

    Kind kind() const { return kind_; }
    bool isAbsent() const { return kind_ == Kind::Absent; }

    // The field as the program shows it in text: "True"/"False", the decimal
    // digits of a number, a string as it is, nothing for an absent field.
    QString textForm() const;
    // A Boolean slot: true from #TRUE#, a nonzero number or the string "True".
    bool toBoolean() const;
    // An integer slot: a number, or a string of digits; `ok` is false otherwise.
    qint64 toInteger(bool* ok) const;

    bool operator==(const SettingsField& other) const = default;

  private:
    Kind kind_ = Kind::Absent;
    bool boolean_ = false;
    qint64 number_ = 0;
    QString string_;
};

// The fields read from one record; a field the record does not hold is absent.
class SettingsRecord {
  public:
    SettingsRecord() = default;
    explicit SettingsRecord(QList<SettingsField> fields, bool damaged = false)
        : fields_(std::move(fields)), damaged_(damaged) {}

    const SettingsField& field(qsizetype index) const;
    qsizetype size() const { return fields_.size(); }
    const QList<SettingsField>& fields() const { return fields_; }
    // True when the record comes from a damaged file (see ReadSettingsFileBytes):
    // the fields are whatever could be read, and rewriting the file unasked
    // would lose the rest of it.
    bool damaged() const { return damaged_; }

  private:
    QList<SettingsField> fields_;
    bool damaged_ = false;
};

// Real settings files hold a line or a few hundred lines; this is far above
// any of them, and low enough that a file that never ends (a device, a
// runaway write) cannot exhaust memory or stall start-up.
inline constexpr qsizetype kSettingsFileSizeLimit = 1024 * 1024;

// What ReadSettingsFileBytes found.
struct SettingsFileBytes {
    QByteArray bytes;
    bool damaged = false;
};

// Reads a settings file without ever blocking: only a regular file is read (a
// symbolic link to one is followed), and at most kSettingsFileSizeLimit bytes
// of it. `damaged` is set when the path names something else (a FIFO, a
// device, a folder), when the file is larger than the limit (its first
// kSettingsFileSizeLimit bytes are returned), or when it cannot be opened or
// read (what was read is returned). A missing file gives no bytes and is not
// damaged: that is a first start.
SettingsFileBytes ReadSettingsFileBytes(const QString& path);

// The record as it is stored: fields joined by commas, Booleans as #TRUE# or
// #FALSE#, strings in double quotes without escaping, numbers in decimal,
// ending in CR LF, in the system's 8-bit encoding.
QByteArray WriteSettingsRecord(const QList<SettingsField>& fields);

// Reads the first line of `text` by the record's reading rule.
SettingsRecord ReadSettingsRecord(const QByteArray& text);

// Reads the file's first record through ReadSettingsFileBytes; a missing or
// unreadable file gives no fields. The record's damaged() tells whether the
// file was damaged.
SettingsRecord ReadSettingsFile(const QString& path);

// Replaces the file with one record. A failed write leaves the old file as it
// was and returns false.
bool WriteSettingsFile(const QString& path, const QList<SettingsField>& fields);
