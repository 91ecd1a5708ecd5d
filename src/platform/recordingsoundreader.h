#pragma once

#include "core/recordings/recordingsound.h"

#include <QString>

#include <optional>

// Reads a recording's sound for the list of recordings (a SoundReader):
// FLAC and Ogg (Vorbis, Opus) through libsndfile, which writes them; WAV,
// MPEG audio and ADTS with the core's own reader, whose WAV text is the
// header's own and whose frame count is exact where libsndfile's MP3 length
// is guessed from the bitrate. Safe to call on any thread.
std::optional<RecordingSound> ReadRecordingSound(const QString& path, Container container);
