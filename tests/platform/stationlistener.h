#pragma once

#include "platform/linux/station/stationbytesource.h"

#include <QList>

// Keeps all that a station source reports, for a test to look at.
class StationListener : public QObject {
    Q_OBJECT

  public:
    struct Title {
        qint64 offset = 0;
        QString text;
        friend bool operator==(const Title&, const Title&) = default;
    };

    explicit StationListener(StationByteSource& source);

    int status = 0;
    QByteArray contentType;
    QString stationName;
    int answers = 0;
    QByteArray received;
    QList<Title> titles;
    QString failure;
    bool ended = false;
    // The stream bytes delivered before the answer came, which must be none.
    qint64 bytesBeforeAnswer = 0;
};
