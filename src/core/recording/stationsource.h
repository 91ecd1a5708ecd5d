#pragma once

#include <QString>

// A station recorded as it is broadcast: the stream's own bytes, never
// decoded, in the stream's own file format, instead of the sound of an input.
struct StationSource {
    QString address; // a stream or a playlist, as the user typed or remembered it
    // One file per title when the station sends titles; false: one file for
    // the whole recording.
    bool splitByTitle = true;
    bool operator==(const StationSource&) const = default;
};
