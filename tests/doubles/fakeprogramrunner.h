#pragma once

#include "core/system/programrunner.h"

#include <QList>
#include <QObject>
#include <QPointer>

// A program runner that records the runs it is asked for; a test ends each
// one as it likes with Finish.
class FakeProgramRunner : public ProgramRunner {
  public:
    struct Call {
        QString program;
        QStringList arguments;
        QPointer<QObject> context;
        Done done;
        bool finished = false;
    };

    void Run(const QString& program, const QStringList& arguments, QObject* context,
             Done done) override {
        calls.append({program, arguments, context, std::move(done)});
    }

    // Run `index` ends as `end`, told as the real runner tells it: once, and
    // only while its context is there.
    void Finish(qsizetype index, const End& end) {
        Call& call = calls[index];
        if (!std::exchange(call.finished, true) && call.context)
            call.done(end);
    }

    QList<Call> calls;
};
