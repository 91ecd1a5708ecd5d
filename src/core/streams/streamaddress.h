#pragma once

#include <QString>

// An address as typed or pasted, made ready to play and to keep: blanks
// around it dropped, and "http://" in front when it has no scheme ("…://")
// and is neither an absolute path nor a file or folder that exists.
QString CleanStreamAddress(const QString& typed);

// A stream's title as a tooltip shows it: plain text, at most `limit`
// characters, cut with an ellipsis.
QString TitleForTip(const QString& title, int limit = 120);

// Text for one line of a window or a message: control characters shown as
// their pictures (U+2400…), blanks run together, and at most `limit`
// characters, the middle cut out with an ellipsis so that both ends stay.
QString ElidedForDisplay(const QString& text, int limit);

// An address as typed or pasted, without the control characters (a line
// break, a tab) that a paste brings along.
QString WithoutControlCharacters(const QString& text);
