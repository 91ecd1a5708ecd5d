#include "recordingchoices.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

// The file's own group. QSettings reads lines outside any group as its
// [General] group, and those lines are the older form itself: a group of our
// own tells the two forms apart without guessing, so that an older file is
// read by its own rules once and the next save leaves none of its lines.
const QString kGroup = QStringLiteral("recording");

const QString kFormat = QStringLiteral("format");
const QString kLevel = QStringLiteral("level");
const QString kMono16 = QStringLiteral("mono-16-bit");
const QString kStartOnSound = QStringLiteral("start-on-sound");
const QString kThreshold = QStringLiteral("threshold-db");
const QString kStopAfterSilence = QStringLiteral("stop-after-silence-seconds");
const QString kWaitAgain = QStringLiteral("wait-for-sound-again");
const QString kSplit = QStringLiteral("split");
const QString kSplitAmount = QStringLiteral("split-amount");
const QString kSplitStationByTitle = QStringLiteral("split-station-by-title");

// QSettings reads and writes files, never bytes in memory: the file's bytes
// pass through a file of this name in a temporary folder of their own.
// QSettings is never given recording.conf itself, which SettingsFiles reads
// and replaces as it does the other settings files. Given that path,
// QSettings would wait for a FIFO's writer and read /dev/zero without end,
// create a missing settings folder, keep a save it could not make pending in
// its per-process copy of the file (the next QSettings object for the file,
// even one that only reads, then sees the unsaved values and writes them),
// and report a failed save as the FormatError of a hand-edited file, since
// status() keeps the first error it met.
const QString kStagedName = QStringLiteral("recording.conf");

struct SplitName {
    SplitRule::Kind kind;
    const char* name;
};
constexpr SplitName kSplitNames[] = {{SplitRule::Kind::None, "none"},
                                     {SplitRule::Kind::Minutes, "minutes"},
                                     {SplitRule::Kind::Megabytes, "megabytes"},
                                     {SplitRule::Kind::Silence, "silence"}};

// The file's values as text, by key: the older form's in lower case, the
// group's as QSettings wrote them.
using Values = QHash<QString, QString>;

std::optional<bool> BooleanFrom(const QString& text) {
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

// A number within the bounds, rounded to a whole one as the window shows it.
std::optional<double> WholeWithin(const QString& text, ChoiceBounds bounds) {
    bool ok = false;
    const double value = std::round(text.toDouble(&ok));
    if (!ok || !std::isfinite(value) || value < bounds.lowest || value > bounds.highest)
        return std::nullopt;
    return value;
}

// Whole numbers, as the window offers them and as the file reads them.
QVariant WholeNumber(double value) {
    const double whole = std::round(value);
    return std::abs(whole) < 1e15 ? QVariant(qint64(whole)) : QVariant(value);
}

// A value as QSettings reads it, as text. INI gives every single value as
// text; a list ("1,2") or a typed value ("@Variant(...)") does not read.
QString Text(const QVariant& value) {
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

Values GroupValues(QSettings& settings) {
    Values values;
    settings.beginGroup(kGroup);
    for (const QString& key : settings.childKeys())
        values.insert(key, Text(settings.value(key)));
    settings.endGroup();
    return values;
}

// Where the last line that gives `key`, spelt just so, begins; -1: none.
qsizetype LastLineOf(const QString& text, const QString& key) {
    const QRegularExpression line(
        QStringLiteral("^[ \\t]*%1[ \\t]*=").arg(QRegularExpression::escape(key)),
        QRegularExpression::MultilineOption);
    qsizetype last = -1;
    for (QRegularExpressionMatchIterator match = line.globalMatch(text); match.hasNext();)
        last = match.next().capturedStart();
    return last;
}

// The older form: "key=value" lines outside any group, as the program wrote
// them before and as people edit them. QSettings (6.4) reads them as its
// [General] group, and does by itself what the form asks for a UTF-8 byte
// order mark (skipped), blanks around keys and values and CR LF line ends
// (dropped), lines without "=" (left out) and a key given twice (the last).
// Two things it leaves: blanks between a byte order mark and the first key
// stay in that key, and keys in another letter case are kept apart, each
// with its own last value: of those spellings, the one whose last line comes
// last gives the key's value.
Values OlderFormValues(QSettings& settings, const QByteArray& bytes) {
    QHash<QString, QStringList> spellings;
    for (const QString& key : settings.childKeys()) {
        if (!key.trimmed().isEmpty()) // from a line "=value"
            spellings[key.trimmed().toLower()].append(key);
    }
    const QString text = QString::fromUtf8(bytes);
    const auto earlier = [&text](const QString& one, const QString& other) {
        return LastLineOf(text, one) < LastLineOf(text, other);
    };
    Values values;
    for (auto key = spellings.cbegin(); key != spellings.cend(); ++key) {
        const QStringList& spelt = key.value();
        const QString& last = spelt.size() == 1
                                  ? spelt.first()
                                  : *std::max_element(spelt.begin(), spelt.end(), earlier);
        values.insert(key.key(), Text(settings.value(last)));
    }
    return values;
}

// The values of a file in either form; none when QSettings cannot be given
// the bytes.
Values ValuesOf(const QByteArray& bytes) {
    const QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    QFile staged(folder.filePath(kStagedName));
    if (!staged.open(QIODevice::WriteOnly) || staged.write(bytes) != bytes.size())
        return {};
    staged.close();
    QSettings settings(staged.fileName(), QSettings::IniFormat);
    return settings.childGroups().contains(kGroup) ? GroupValues(settings)
                                                   : OlderFormValues(settings, bytes);
}

Encoding EncodingFrom(const Values& values) {
    const FileFormat format =
        FileFormatFromName(values.value(kFormat).toLower()).value_or(FileFormat::Wav);
    bool ok = false;
    const int level = values.value(kLevel).toInt(&ok);
    return ok ? Checked({format, level}) : StandardEncoding(format);
}

std::optional<SoundActivation> ActivationFrom(const Values& values) {
    if (!BooleanFrom(values.value(kStartOnSound)).value_or(false))
        return std::nullopt;
    SoundActivation activation;
    activation.thresholdDb =
        WholeWithin(values.value(kThreshold), kThresholdDbBounds).value_or(activation.thresholdDb);
    activation.stopAfterSilenceSeconds =
        WholeWithin(values.value(kStopAfterSilence), kSilenceSecondsBounds);
    activation.waitAgain = BooleanFrom(values.value(kWaitAgain)).value_or(false);
    return activation;
}

// A part needs its amount: without a usable one the recording is not split.
SplitRule SplitFrom(const Values& values) {
    const QString name = values.value(kSplit).toLower();
    for (const SplitName& split : kSplitNames) {
        if (split.kind == SplitRule::Kind::None || name != QLatin1String(split.name))
            continue;
        if (const std::optional<double> amount =
                WholeWithin(values.value(kSplitAmount), SplitAmountBounds(split.kind)))
            return {split.kind, *amount};
    }
    return {};
}

} // namespace

ChoiceBounds SplitAmountBounds(SplitRule::Kind kind) {
    switch (kind) {
    case SplitRule::Kind::Minutes:
        return kPartMinutesBounds;
    case SplitRule::Kind::Megabytes:
        return kPartMegabytesBounds;
    case SplitRule::Kind::Silence:
        return kSilenceSecondsBounds;
    case SplitRule::Kind::None:
        break;
    }
    return {0, 0};
}

std::optional<QByteArray> RecordingChoicesText(const RecordingChoices& choices) {
    const QTemporaryDir folder;
    if (!folder.isValid())
        return std::nullopt;
    const QString path = folder.filePath(kStagedName);
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup(kGroup);
        settings.setValue(kFormat, FileFormatName(choices.encoding.format));
        if (!LevelsOf(choices.encoding.format).levels.isEmpty())
            settings.setValue(kLevel, choices.encoding.level);
        settings.setValue(kMono16, choices.mono16);
        settings.setValue(kStartOnSound, choices.activation.has_value());
        if (const std::optional<SoundActivation>& activation = choices.activation) {
            settings.setValue(kThreshold, WholeNumber(activation->thresholdDb));
            if (activation->stopAfterSilenceSeconds)
                settings.setValue(kStopAfterSilence,
                                  WholeNumber(*activation->stopAfterSilenceSeconds));
            settings.setValue(kWaitAgain, activation->waitAgain);
        }
        settings.setValue(kSplit, QString::fromLatin1(kSplitNames[int(choices.split.kind)].name));
        if (choices.split.kind != SplitRule::Kind::None)
            settings.setValue(kSplitAmount, WholeNumber(choices.split.amount));
        settings.setValue(kSplitStationByTitle, choices.splitStationByTitle);
        settings.endGroup();
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

RecordingChoices RecordingChoicesFromText(const QByteArray& text) {
    const Values values = ValuesOf(text);
    RecordingChoices choices;
    choices.encoding = EncodingFrom(values);
    choices.mono16 = BooleanFrom(values.value(kMono16)).value_or(false);
    choices.activation = ActivationFrom(values);
    choices.split = SplitFrom(values);
    choices.splitStationByTitle = BooleanFrom(values.value(kSplitStationByTitle)).value_or(true);
    return choices;
}
