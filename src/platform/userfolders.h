#pragma once

#include <QString>

// The user's Music folder when there is one, else the home folder.
QString MusicOrHomeFolder();

// Where scheduled recordings leave their last results.
QString ScheduleResultsFolder();
