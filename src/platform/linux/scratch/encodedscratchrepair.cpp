#include "encodedscratchrepair.h"

std::optional<qint64> RepairEncodedFile(int fd, FileFormat format, RepairMode mode) {
    switch (format) {
    case FileFormat::Flac:
        return RepairFlacFile(fd, mode);
    case FileFormat::Opus:
    case FileFormat::Vorbis:
        return RepairOggFile(fd, mode);
    case FileFormat::Mp3:
        return RepairMp3File(fd, mode);
    case FileFormat::Wav:
        break;
    }
    return std::nullopt;
}
