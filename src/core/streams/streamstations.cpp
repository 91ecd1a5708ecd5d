/*
 * Holds the addresses in memory and mirrors each change to the file: Remember appends one line,
 * while each delete rewrites the whole file.
 */
#include "streamstations.h"

#include "streamaddress.h"
#include "streamlist.h"

#include <utility>

StreamStations::StreamStations(QString file) : file_(std::move(file)) {
}

void StreamStations::Load() {
    addresses_ = ReadStreamList(file_);
}

StreamStations::Remembered StreamStations::Remember(const QString& typed) {
    Remembered result{CleanStreamAddress(typed)};
    if (addresses_.contains(result.address, Qt::CaseSensitive))
        return result;
    addresses_.append(result.address);
    result.added = true;
    result.saved = AppendStreamEntry(file_, result.address);
    return result;
}

bool StreamStations::DeleteLast() {
    if (addresses_.isEmpty())
        return true;
    addresses_.removeLast();
    return WriteStreamList(file_, addresses_);
}

bool StreamStations::DeleteAll() {
    addresses_.clear();
    return WriteStreamList(file_, addresses_);
}
