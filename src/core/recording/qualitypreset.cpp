#include "qualitypreset.h"

namespace {

int SampleRate(Quality quality) {
    switch (quality) {
    case Quality::Telephone:
        return 11025;
    case Quality::Radio:
        return 22050;
    case Quality::CD:
        break;
    }
    return 44100;
}

} // namespace

AudioFormat FormatFor(Quality quality, bool stereo) {
    return {SampleRate(quality), stereo ? 2 : 1, stereo ? 16 : 8};
}
