#include "recordingfile.h"

#include "wavheader.h"

#include "core/formats/fileformats.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

// "44.1 kHz", "48 kHz", "11.025 kHz".
QString FormatRate(int samplesPerSecond) {
    QString kilohertz = QString::number(samplesPerSecond / 1000.0, 'f', 3);
    while (kilohertz.endsWith(QLatin1Char('0')))
        kilohertz.chop(1);
    if (kilohertz.endsWith(QLatin1Char('.')))
        kilohertz.chop(1);
    return kilohertz + QStringLiteral(" kHz");
}

QString FormatChannels(int channels) {
    if (channels == 1)
        return QStringLiteral("mono");
    if (channels == 2)
        return QStringLiteral("stereo");
    return QStringLiteral("%1 channels").arg(channels);
}

QString FormatSamples(const WavHeader& header) {
    switch (header.formatTag) {
    case WavHeader::kPcm:
        return QStringLiteral("%1-bit").arg(header.bitsPerSample);
    case WavHeader::kFloat:
        return QStringLiteral("%1-bit float").arg(header.bitsPerSample);
    case WavHeader::kALaw:
        return QStringLiteral("A-law");
    case WavHeader::kMuLaw:
        return QStringLiteral("µ-law");
    default:
        return QStringLiteral("compressed");
    }
}

QString DescribeWav(const WavHeader& header) {
    return QStringLiteral("WAV, %1, %2 %3")
        .arg(FormatRate(header.samplesPerSecond), FormatSamples(header),
             FormatChannels(header.channels));
}

} // namespace

RecordingFile RecordingFile::Describe(const QFileInfo& info) {
    RecordingFile recording;
    recording.path = info.filePath();
    recording.name = info.fileName();
    recording.modified = info.lastModified();
    recording.bytes = info.size();
    const QString ending = RecordingEnding(recording.name).toLower();
    if (const std::optional<KnownEnding> known = KnownEndingOf(ending.mid(1)))
        recording.format = known->caption;
    if (ending != QLatin1String(".wav"))
        return recording;
    QFile file(recording.path);
    // Only a regular file: opening a FIFO would wait for a writer.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return recording;
    if (const std::optional<WavHeader> header = ReadWavHeader(file)) {
        recording.format = DescribeWav(*header);
        recording.milliseconds = header->Milliseconds();
    }
    return recording;
}

const QStringList& RecordingEndings() {
    static const QStringList kEndings = [] {
        QStringList endings;
        for (const KnownEnding& known : KnownEndings())
            endings << QLatin1Char('.') + known.ending;
        return endings;
    }();
    return kEndings;
}

QString RecordingEnding(const QString& name) {
    for (const QString& ending : RecordingEndings()) {
        if (name.size() > ending.size() && name.endsWith(ending, Qt::CaseInsensitive))
            return name.right(ending.size());
    }
    return {};
}

QString FormatLength(qint64 milliseconds) {
    const qint64 seconds = (milliseconds + 500) / 1000;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600)
        return minutesAndSeconds;
    return QStringLiteral("%1:%2")
        .arg(seconds / 3600)
        .arg(minutesAndSeconds.rightJustified(5, '0'));
}

QString FormatSize(qint64 bytes) {
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}
