/*
 * Runs the icy-server.py fixture under python3 for the life of one object. The constructor starts
 * it on port 0 and takes the port from the first line the server prints, and the destructor kills
 * it.
 */
#include "loopbackstation.h"

#include <QStandardPaths>

LoopbackStation::LoopbackStation(const QStringList& arguments) {
    const QString python = QStandardPaths::findExecutable("python3");
    process_.setProgram(python);
    // Port 0 lets the server choose a free port, and the caller's arguments follow these.
    process_.setArguments(QStringList{TANDIX_FIXTURES_DIR "/icy-server.py", "--port", "0"} +
                          arguments);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    // The server prints its port once it listens; a loaded machine may take
    // seconds to start python.
    if (!process_.waitForStarted(30000))
        return;
    // This loops until a whole line is buffered or the process ends; if it ends first, readLine
    // gives nothing and toInt gives 0.
    while (!process_.canReadLine() && process_.state() == QProcess::Running)
        process_.waitForReadyRead(30000);
    port_ = process_.readLine().trimmed().toInt();
}

LoopbackStation::~LoopbackStation() {
    process_.kill();
    process_.waitForFinished(30000);
}

QString LoopbackStation::Failure() const {
    // readAllStandardError is non-const, hence the cast; it drains the buffer, so a later call
    // sees only newer output.
    return QString::fromLocal8Bit(const_cast<QProcess&>(process_).readAllStandardError());
}

QString LoopbackStation::Address(const QString& path) const {
    return QString("http://127.0.0.1:%1%2").arg(port_).arg(path);
}
