#include "recordinglisting.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QList<RecordingFile> ListRecordings(const QString& folder) {
    if (folder.isEmpty())
        return {};
    QStringList patterns;
    for (const QString& ending : RecordingEndings())
        patterns << QLatin1Char('*') + ending;
    QDir dir(folder);
    dir.setNameFilters(patterns); // case-insensitive by default
    dir.setFilter(QDir::Files);
    QList<RecordingFile> recordings;
    for (const QFileInfo& info : dir.entryInfoList()) {
        if (!RecordingEnding(info.fileName()).isEmpty())
            recordings << RecordingFile::Describe(info);
    }
    std::sort(recordings.begin(), recordings.end(),
              [](const RecordingFile& a, const RecordingFile& b) {
                  if (a.modified != b.modified)
                      return a.modified > b.modified;
                  return a.name < b.name;
              });
    return recordings;
}
