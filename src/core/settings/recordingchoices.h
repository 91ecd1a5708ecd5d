#pragma once

#include "core/recording/encoding.h"
#include "core/recording/soundrules.h"

#include <QByteArray>

#include <optional>

// How the window's recordings are made beyond quality and channels: the file
// format, 16 bits for mono, starting on sound, and splitting into parts.
// Kept in a file of the program's own, so that the older settings files keep
// their bytes.
struct RecordingChoices {
    Encoding encoding;
    // Mono in 16 bits instead of 8; the main settings file says "Mono".
    bool mono16 = false;
    std::optional<SoundActivation> activation;
    SplitRule split;
    // A station recorded as it is broadcast: one file per title, or one for
    // the whole recording.
    bool splitStationByTitle = true;
    bool operator==(const RecordingChoices&) const = default;
};

// The whole numbers the window offers for each value. A file's value outside
// them is not used: the value is as if the file did not hold it.
struct ChoiceBounds {
    int lowest;
    int highest;
};
inline constexpr ChoiceBounds kThresholdDbBounds{-70, -10};
// Silence that stops a recording or ends a part: up to an hour.
inline constexpr ChoiceBounds kSilenceSecondsBounds{1, 3600};
// A part of a split recording: up to a day, or up to 100 GB.
inline constexpr ChoiceBounds kPartMinutesBounds{1, 1440};
inline constexpr ChoiceBounds kPartMegabytesBounds{1, 100000};
// The bounds of a split rule's amount; None has no amount.
ChoiceBounds SplitAmountBounds(SplitRule::Kind kind);

// The file's bytes: QSettings' INI format, the values in a [recording]
// group. None when QSettings could not write them.
std::optional<QByteArray> RecordingChoicesText(const RecordingChoices& choices);
// Reads the file in either form: the [recording] group, or the older form's
// "key=value" lines outside any group (keys in any letter case, the last of a
// key given twice). Reads what it can: an unknown key, a line without "=", or
// a value that does not read gives the default for that value (WAV, 8-bit
// mono, no start on sound, no split); levels become ones the format offers
// (Checked), numbers whole ones.
RecordingChoices RecordingChoicesFromText(const QByteArray& text);
