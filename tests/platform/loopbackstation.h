#pragma once

#include <QProcess>
#include <QStringList>

// tests/fixtures/icy-server.py on a free loopback port, for one test: started
// with the arguments given, killed when this goes.
class LoopbackStation {
  public:
    explicit LoopbackStation(const QStringList& arguments);
    ~LoopbackStation();

    // 0 when the server did not start; why is in Failure().
    int Port() const { return port_; }
    QString Failure() const;
    QString Address(const QString& path) const;

  private:
    QProcess process_;
    int port_ = 0;
};
