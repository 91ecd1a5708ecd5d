#pragma once

#include <QString>
#include <QStringList>

// The remembered stream addresses and their file: what Go and the two delete
// commands do to them. The list changes even when its file cannot be
// written; the caller tells the user.
class StreamStations {
  public:
    explicit StreamStations(QString file);

    const QStringList& addresses() const { return addresses_; }
    const QString& file() const { return file_; }

    // The addresses in the file; none when it is missing.
    void Load();

    struct Remembered {
        QString address; // as cleaned
        bool added = false;
        bool saved = true;
    };
    // Go: the typed address cleaned, and added at the end when the list does
    // not hold it yet (letter case counts).
    Remembered Remember(const QString& typed);

    // Each gives false when the file could not be written.
    bool DeleteLast();
    bool DeleteAll();

  private:
    QString file_;
    QStringList addresses_;
};
