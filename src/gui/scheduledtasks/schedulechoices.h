#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

// A source a scheduled recording can record from: the input chosen in the
// main window (input and stream empty), the audio server's default input
// (kDefaultInput), what the computer plays (kMonitorInput), one of its
// sources by name, or a remembered station (stream set).
struct ScheduleSource {
    QString label;
    QString input;
    QString stream;
};

// What the Scheduled Tasks window offers and starts from, given by the
// program that opens it.
struct ScheduleChoices {
    std::function<QList<ScheduleSource>()> sources; // offered in the editor, in this order
    std::function<QString()> folder;                // the recording folder for a new schedule
    // Asks for a folder, starting at `current`; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& current)> chooseFolder;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};
