#pragma once

#include "audioformat.h"
#include "encoding.h"
#include "recordingtags.h"
#include "soundrules.h"

#include <optional>

// Everything one recording is made with: the sound as the capture takes it
// (PCM), the file it is written into, and when sound is kept.
struct RecordingPlan {
    AudioFormat format;
    Encoding encoding;
    RecordingTags tags;
    std::optional<SoundActivation> activation; // none: all sound from Start on
    SplitRule split;
};
