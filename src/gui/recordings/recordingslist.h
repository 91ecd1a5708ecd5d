#pragma once

#include "core/recordings/recordingfile.h"

#include <QList>
#include <QTreeWidget>

// The list of the recordings window: one row per recording with its name,
// date, length, format and size, the one playing marked. A new listing
// keeps the recording chosen, or the row it was in when it is gone.
class RecordingsList : public QTreeWidget {
    Q_OBJECT

  public:
    enum Column { kName, kDate, kLength, kFormat, kSize };

    explicit RecordingsList(QWidget* parent = nullptr);

    void Show(const QList<RecordingFile>& recordings);
    // The row chosen; none when nothing is.
    QTreeWidgetItem* Chosen() const;
    QString ChosenPath() const { return PathOf(Chosen()); }
    static QString PathOf(const QTreeWidgetItem* item);
    static void SetPath(QTreeWidgetItem* item, const QString& path);
    // Takes out the chosen row and chooses the one after it.
    void RemoveChosen();
    void MarkPlaying(const QString& path);
    // Opens the chosen name for typing, with the part before the ending
    // selected; false when nothing is chosen.
    bool EditChosenName();
};
