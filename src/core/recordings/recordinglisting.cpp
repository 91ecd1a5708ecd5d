/*
 * Lists a folder's recordings and sorts them. Each file whose path, size and modification time
 * match an entry in `known` reuses that entry, and every other file is described anew.
 */
#include "recordinglisting.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

QList<RecordingFile> ListRecordings(const QString& folder, const SoundReader& read,
                                    const QList<RecordingFile>& known) {
    if (folder.isEmpty())
        return {};
    QHash<QString, const RecordingFile*> byPath;
    for (const RecordingFile& recording : known)
        byPath.insert(recording.path, &recording);
    QStringList patterns;
    for (const QString& ending : RecordingEndings())
        patterns << QLatin1Char('*') + ending;
    QDir dir(folder);
    dir.setNameFilters(patterns); // case-insensitive by default
    dir.setFilter(QDir::Files);
    QList<RecordingFile> recordings;
    for (const QFileInfo& info : dir.entryInfoList()) {
        // "*.wav" also matches a file named only ".wav". RecordingEnding needs a name before the
        // ending, so that file is skipped.
        if (RecordingEnding(info.fileName()).isEmpty())
            continue;
        const RecordingFile* before = byPath.value(info.filePath());
        if (before && before->bytes == info.size() && before->modified == info.lastModified())
            recordings << *before;
        else
            recordings << RecordingFile::Describe(info, read);
    }
    std::sort(recordings.begin(), recordings.end(),
              [](const RecordingFile& a, const RecordingFile& b) {
                  // Newest first. Equal times fall back on the name, so the order stays the same
                  // from one listing to the next.
                  if (a.modified != b.modified)
                      return a.modified > b.modified;
                  return a.name < b.name;
              });
    return recordings;
}
