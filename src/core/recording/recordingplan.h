#pragma once

#include "audioformat.h"
#include "encoding.h"
#include "recordingtags.h"
#include "soundrules.h"
#include "stationsource.h"

#include <optional>

// Everything one recording is made with: the sound as the capture takes it
// (PCM), the file it is written into, and when sound is kept; or, for a
// station recorded as it is broadcast, the station alone (the rest does not
// apply).
struct RecordingPlan {
    AudioFormat format;
    Encoding encoding;
    RecordingTags tags;
    std::optional<SoundActivation> activation; // none: all sound from Start on
    SplitRule split;
    std::optional<StationSource> station;
};
