#pragma once

#include <QDateTime>
#include <QString>

// The start stamp of a recording: mm-dd-yyyy_hh:mm, whatever the locale.
QString StartStamp(const QDateTime& start);
// The stop time as it goes into a file name: hh-mm.
QString StopTime(const QDateTime& stop);
// "TandixRecording_" + the start stamp with "-" for ":" + "to" + the stop time.
QString BaseName(const QString& startStamp, const QString& stopTime);
// The base name of a recording that an earlier run left unsaved: from when it
// began and its last sound; `marked` adds "_recovered", for one saved without
// anybody there to see it.
QString RecoveredBaseName(const QDateTime& started, const QDateTime& lastSound, bool marked);
// The letters added to a base name that is taken: "" first, then "B", "C",
// "D", on to "Z", then "AA", "AB" ... so that a free name always exists.
QString NameSuffix(int index);
// The first name, without its ending, that `folder` does not hold as a file
// with the `ending` ("wav", "flac", ...).
QString FreeName(const QString& folder, const QString& base,
                 const QString& ending = QStringLiteral("wav"));
// The same for a name taken from a title ("Artist - Title"), where letters
// would run into the title's last word: "base", then "base (2)", "base (3)" ...
QString FreeTitleName(const QString& folder, const QString& base, const QString& ending);
