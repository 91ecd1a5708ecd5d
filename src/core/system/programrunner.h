#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// Runs other programs as processes of their own, each with its argument list
// and never through a shell, and tells how each one ended. Nothing waits:
// Run returns at once, and the end is reported later on the caller's thread.
class ProgramRunner {
  public:
    // How a run ended.
    struct End {
        enum class Kind { Exited, Crashed, NotStarted };
        Kind kind = Kind::Exited;
        int exitStatus = 0; // Exited: the program's exit status
        // NotStarted: why, in the system's words. Otherwise the last line the
        // program wrote to its error output, if it wrote any.
        QString detail;
    };
    using Done = std::function<void(const End&)>;

    virtual ~ProgramRunner() = default;
    // Starts `program` (a path) with `arguments`, in the program's own folder.
    // `done` is called once, after Run has returned, unless `context` is gone
    // by then. A program still running when the runner goes keeps running.
    virtual void Run(const QString& program, const QStringList& arguments, QObject* context,
                     Done done) = 0;
};
