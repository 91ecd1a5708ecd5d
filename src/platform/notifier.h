#pragma once

#include <QString>

// A desktop notification: the desktop shows it, or, without one, it goes to
// stderr.
class Notifier {
  public:
    virtual ~Notifier() = default;
    // `failure` notes something that did not work: the desktop may show it
    // more urgently.
    virtual void Notify(const QString& summary, const QString& body, bool failure) = 0;
};
