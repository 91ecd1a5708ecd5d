#pragma once

#include <QString>
#include <QStringList>

// The list of stream addresses (SettingsFiles::StreamListPath), one address
// a line, each between double quotes, ending in CR LF.

// Every line up to its CR LF (a lone CR also ends a line, a lone LF does
// not), with every double quote removed; a missing file gives no entries.
// The file is read by ReadSettingsFileBytes: nothing but a regular file, and
// no more than its size limit.
QStringList ReadStreamList(const QString& path);
// Adds one line at the end, creating the file when it is missing; anything
// but a regular file in its place is refused.
bool AppendStreamEntry(const QString& path, const QString& entry);
// Replaces the file with the list; on failure the old file stays.
bool WriteStreamList(const QString& path, const QStringList& entries);
