#include "recordingchoices.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cmath>

namespace {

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

struct SplitName {
    SplitRule::Kind kind;
    const char* name;
};
constexpr SplitName kSplitNames[] = {{SplitRule::Kind::None, "none"},
                                     {SplitRule::Kind::Minutes, "minutes"},
                                     {SplitRule::Kind::Megabytes, "megabytes"},
                                     {SplitRule::Kind::Silence, "silence"}};

QString Boolean(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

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

// The file's lines as keys, in any letter case, and values; of a key given
// twice, the last. Some editors begin a UTF-8 file with a byte order mark.
QHash<QString, QString> Values(const QByteArray& text) {
    QString lines = QString::fromUtf8(text);
    if (lines.startsWith(QChar(0xfeff)))
        lines.remove(0, 1);
    QHash<QString, QString> values;
    for (const QString& line : lines.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            values.insert(line.left(equals).trimmed().toLower(), line.mid(equals + 1).trimmed());
    }
    return values;
}

Encoding EncodingFrom(const QHash<QString, QString>& values) {
    const FileFormat format =
        FileFormatFromName(values.value(kFormat).toLower()).value_or(FileFormat::Wav);
    bool ok = false;
    const int level = values.value(kLevel).toInt(&ok);
    return ok ? Checked({format, level}) : StandardEncoding(format);
}

std::optional<SoundActivation> ActivationFrom(const QHash<QString, QString>& values) {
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
SplitRule SplitFrom(const QHash<QString, QString>& values) {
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

QByteArray RecordingChoicesText(const RecordingChoices& choices) {
    QList<std::pair<QString, QString>> lines{{kFormat, FileFormatName(choices.encoding.format)}};
    if (!LevelsOf(choices.encoding.format).levels.isEmpty())
        lines.append({kLevel, QString::number(choices.encoding.level)});
    lines.append({kMono16, Boolean(choices.mono16)});
    lines.append({kStartOnSound, Boolean(choices.activation.has_value())});
    if (const std::optional<SoundActivation>& activation = choices.activation) {
        lines.append({kThreshold, QString::number(activation->thresholdDb)});
        if (activation->stopAfterSilenceSeconds)
            lines.append(
                {kStopAfterSilence, QString::number(*activation->stopAfterSilenceSeconds)});
        lines.append({kWaitAgain, Boolean(activation->waitAgain)});
    }
    lines.append({kSplit, QLatin1String(kSplitNames[int(choices.split.kind)].name)});
    if (choices.split.kind != SplitRule::Kind::None)
        lines.append({kSplitAmount, QString::number(choices.split.amount)});
    lines.append({kSplitStationByTitle, Boolean(choices.splitStationByTitle)});

    QString text;
    for (const auto& [key, value] : lines)
        text += key + QLatin1Char('=') + value + QLatin1Char('\n');
    return text.toUtf8();
}

RecordingChoices RecordingChoicesFromText(const QByteArray& text) {
    const QHash<QString, QString> values = Values(text);
    RecordingChoices choices;
    choices.encoding = EncodingFrom(values);
    choices.mono16 = BooleanFrom(values.value(kMono16)).value_or(false);
    choices.activation = ActivationFrom(values);
    choices.split = SplitFrom(values);
    choices.splitStationByTitle = BooleanFrom(values.value(kSplitStationByTitle)).value_or(true);
    return choices;
}
