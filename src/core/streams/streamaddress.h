#pragma once

#include <QString>

// An address as typed or pasted, made ready to play and to keep: blanks
// around it dropped, and "http://" in front when it has no scheme ("…://")
// and is neither an absolute path nor a file or folder that exists.
QString CleanStreamAddress(const QString& typed);

// A stream's title as a tooltip shows it: plain text, at most `limit`
// characters, cut with an ellipsis.
QString TitleForTip(const QString& title, int limit = 120);
