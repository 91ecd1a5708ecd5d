#include "processrunner.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>

#include <memory>
#include <utility>

#include <unistd.h>

namespace {

// Enough of a program's error output for its last line; a program that
// writes without end cannot fill the memory.
constexpr qsizetype kErrorOutputKept = 4096;

QString LastLine(const QByteArray& output) {
    const QList<QByteArray> lines = output.split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (const QByteArray text = line->trimmed(); !text.isEmpty())
            return QString::fromLocal8Bit(text);
    return QString();
}

// Why a program did not start, without the name of the system call that Qt
// puts first ("execvp: Permission denied").
QString StartFailure(const QString& error) {
    static const QRegularExpression call(QStringLiteral("^[a-z_]+: "));
    return QString(error).remove(call);
}

} // namespace

ProcessRunner::ProcessRunner(QObject* parent) : QObject(parent) {
}

ProcessRunner::~ProcessRunner() {
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
        if (process->state() != QProcess::NotRunning)
            process->setParent(nullptr); // let go, on purpose: never deleted
}

void ProcessRunner::Run(const QString& program, const QStringList& arguments, QObject* context,
                        Done done) {
    auto* process = new QProcess(this);
    process->setProgram(program);
    process->setArguments(arguments);
    if (const QFileInfo file(program); file.isAbsolute())
        process->setWorkingDirectory(file.absolutePath());
    // Nothing to read from; what it prints is not kept, so no pipe fills up.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // Ctrl+C in the terminal, or its closing, ends this program's process
    // group and session, and must not take the program it started along.
    process->setChildProcessModifier([] { ::setsid(); });

    struct Watch {
        QPointer<QObject> context;
        Done done;
        QByteArray errors;
        bool reported = false;
    };
    auto watch = std::make_shared<Watch>(Watch{context, std::move(done), {}});
    auto report = [process, watch](const End& end) {
        if (std::exchange(watch->reported, true))
            return;
        process->deleteLater();
        if (watch->context)
            watch->done(end);
    };
    connect(process, &QProcess::readyReadStandardError, this, [process, watch] {
        watch->errors += process->readAllStandardError();
        if (watch->errors.size() > kErrorOutputKept)
            watch->errors = watch->errors.last(kErrorOutputKept);
    });
    connect(process, &QProcess::finished, this,
            [process, watch, report](int exitCode, QProcess::ExitStatus status) {
                watch->errors += process->readAllStandardError();
                const QString detail = LastLine(watch->errors);
                report(status == QProcess::CrashExit ? End{End::Kind::Crashed, 0, detail}
                                                     : End{End::Kind::Exited, exitCode, detail});
            });
    // Queued: QProcess may report this from within start(), and the caller
    // is told only after Run has returned.
    connect(
        process, &QProcess::errorOccurred, this,
        [process, report](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                report({End::Kind::NotStarted, 0, StartFailure(process->errorString())});
        },
        Qt::QueuedConnection);
    process->start();
}
