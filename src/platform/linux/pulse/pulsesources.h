#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct PulseSource {
    QByteArray name;      // what a stream connects to; the same after a restart
    QString description;  // what the user sees, "Monitor of ..." for a monitor
    bool monitor = false; // the monitor of a sink: what the computer plays
};

// The sources of the audio server in the order of their indexes; empty when
// the server cannot be reached within a few seconds.
QList<PulseSource> ListPulseSources(const QByteArray& server);
