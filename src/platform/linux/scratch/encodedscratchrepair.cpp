#include "encodedscratchrepair.h"

namespace {

// The repair of each way an encoded file lays out its sound: a new format in
// a known container needs nothing here.
struct ContainerRepair {
    Container container;
    std::optional<qint64> (*repair)(int fd, RepairMode mode);
};

constexpr ContainerRepair kRepairs[] = {
    {Container::Flac, RepairFlacFile},
    {Container::Ogg, RepairOggFile},
    {Container::Mpeg, RepairMp3File},
    {Container::Adts, RepairAdtsFile},
};

} // namespace

std::optional<qint64> RepairEncodedFile(int fd, Container container, RepairMode mode) {
    for (const ContainerRepair& known : kRepairs) {
        if (known.container == container)
            return known.repair(fd, mode);
    }
    return std::nullopt;
}

std::optional<qint64> RepairEncodedFile(int fd, FileFormat format, RepairMode mode) {
    return RepairEncodedFile(fd, ContainerOf(format), mode);
}
