/*
 * Runs the external MP3 encoder once for each Convert call and reports a Result through
 * finished(). Convert counts the conversion in running_ and looks for the encoder in the folders'
 * search list. If the encoder is missing, it queues a failure result. Otherwise it hands the
 * encoder path, the options of the saved command line and the WAV path to ProgramRunner, and the
 * runner's end callback turns the ending into a Result through Outcome. Both paths end in Finish,
 * which lowers the count before emitting.
 */
#include "encoderjob.h"

#include "core/settings/settingsfiles.h"

#include "core/encoder/encoder.h"
#include "core/files/paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The MP3 the encoder writes for `wav`: the extension replaced, or ".mp3"
// added to a file name without one.
QString Mp3PathFor(const QString& wav) {
    const QFileInfo file(wav);
    const QString name = file.fileName();
    // Only the file name is searched, so a dot in a folder name is never taken for an extension. A
    // dot at 0 (a name like ".wav") or none at all (-1) keeps the whole path and appends ".mp3".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return wav + QStringLiteral(".mp3");
    // The extension's length is chopped off the full path. For /rec/take.1.wav the name take.1.wav
    // has 10 characters and its last dot is at 6, so 4 characters go, giving /rec/take.1.mp3.
    return wav.chopped(name.size() - dot) + QStringLiteral(".mp3");
}

// The options of a saved command line: its words after the program's name
// that begin with "-". Other words would name files of their own, and a
// conversion converts only its recording.
QStringList EncoderOptions(const QString& command) {
    // Empty pieces from runs of spaces are dropped, and index 0 is skipped as the program's name.
    // "prog -V2 -h a.wav a.mp3" gives just -V2 and -h.
    const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList options;
    for (qsizetype i = 1; i < words.size(); ++i)
        if (words[i].startsWith(QLatin1Char('-')))
            options << words[i];
    return options;
}

QString Quoted(const QString& path) {
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

} // namespace

QString EncoderJob::Result::Message() const {
    if (written)
        return QStringLiteral("The MP3 file %1 was written.").arg(Quoted(mp3Path));
    return QStringLiteral("The recording %1 could not be converted to MP3: %2.")
        .arg(Quoted(wavPath), reason);
}

EncoderJob::EncoderJob(ProgramRunner& runner, ProgramFolders folders, QObject* parent)
    : QObject(parent), runner_(runner), folders_(std::move(folders)) {
}

void EncoderJob::Convert(const QString& wavPath) {
    // Counted before either return so that each path's Finish has a matching increment.
    ++running_;
    const QString program = QLatin1String(kEncoderProgram);
    const std::optional<QString> folder = folders_.FindEncoder(program);
    if (!folder) {
        QStringList places;
        for (const QString& place : folders_.encoder)
            places << Quoted(place);
        // The failure names every searched folder, joined with " or ", and still carries the MP3
        // path the encoder would have written.
        const Result missing{wavPath, Mp3PathFor(wavPath), false,
                             QStringLiteral("the encoder \"%1\" is not in %2")
                                 .arg(program, places.join(QStringLiteral(" or ")))};
        // Reported like every other result: after Convert has returned.
        QMetaObject::invokeMethod(
            this, [this, missing] { Finish(missing); }, Qt::QueuedConnection);
        return;
    }
    const QString encoder = JoinPath(*folder, program);
    // The command saved in the settings folder's encoder file supplies the options; when none can
    // be read, kClearedEncoderCommand does.
    const QString command = ReadEncoderCommand(SettingsFiles(folders_.settings).EncoderPath())
                                .value_or(kClearedEncoderCommand);
    // The WAV path goes after the options, as the encoder's last argument. The callback keeps the
    // encoder's path so that a start failure can name it.
    runner_.Run(encoder, EncoderOptions(command) << wavPath, this,
                [this, wavPath, encoder](const ProgramRunner::End& end) {
                    Finish(Outcome(wavPath, encoder, end));
                });
}

void EncoderJob::Finish(const Result& result) {
    // Decremented before emitting, so a slot that checks running() already sees this conversion as
    // done.
    --running_;
    emit finished(result);
}

EncoderJob::Result EncoderJob::Outcome(const QString& wavPath, const QString& encoder,
                                       const ProgramRunner::End& end) const {
    // Starts as not written; each case below either gives a reason or marks the MP3 written.
    Result result{wavPath, Mp3PathFor(wavPath), false, {}};
    // Whatever the encoder reported is appended to the crash and status reasons; an empty detail
    // adds nothing.
    const QString said =
        end.detail.isEmpty() ? QString() : QStringLiteral(" and said \"%1\"").arg(end.detail);
    switch (end.kind) {
    case ProgramRunner::End::Kind::NotStarted:
        result.reason = QStringLiteral("the encoder %1 could not be started (%2)")
                            .arg(Quoted(encoder), end.detail);
        break;
    case ProgramRunner::End::Kind::Crashed:
        result.reason = QStringLiteral("the encoder stopped before it finished") + said;
        break;
    case ProgramRunner::End::Kind::Exited:
        if (end.exitStatus != 0)
            result.reason =
                QStringLiteral("the encoder ended with status %1").arg(end.exitStatus) + said;
        else if (!QFileInfo(result.mp3Path).isFile())
            result.reason =
                QStringLiteral("the encoder ended without writing %1").arg(Quoted(result.mp3Path));
        else
            result.written = true;
        break;
    }
    return result;
}
