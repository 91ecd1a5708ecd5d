#pragma once

#include "core/system/programrunner.h"

#include <QObject>

// Runs programs with QProcess, each in a session of its own. The programs are
// this object's children while they run; deleting a QProcess would kill its
// program, so one still running when this object goes is let go instead and
// ends by itself (an encoder finishes its file after the program has ended).
class ProcessRunner : public QObject, public ProgramRunner {
    Q_OBJECT

  public:
    explicit ProcessRunner(QObject* parent = nullptr);
    ~ProcessRunner() override;

    void Run(const QString& program, const QStringList& arguments, QObject* context,
             Done done) override;
};
