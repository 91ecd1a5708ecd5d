/*
 * Declares an encoded scratch recording whose factory, given a path, PCM format, encoding, tags
 * and an optional int pointer, always returns null.
 */
#pragma once
#include "core/recording/encoding.h"
#include "core/recording/recordingtags.h"
#include "scratchrecording.h"
#include <memory>
class EncodedScratchFile : public ScratchRecording {
  public:
    static std::unique_ptr<EncodedScratchFile> Create(const QString&, const AudioFormat&,
                                                      const Encoding&, const RecordingTags&,
                                                      int* = nullptr) {
        return nullptr;
    }
};
