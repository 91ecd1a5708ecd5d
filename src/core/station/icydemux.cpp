#include "icydemux.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

constexpr int kMetaUnit = 16; // the length byte counts metadata in these

// Station titles come in UTF-8 nowadays, and in Latin-1 from older servers:
// what does not decode as UTF-8 is read as Latin-1.
QString Decoded(QByteArrayView text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(text);
    if (utf8.hasError())
        decoded = QString::fromLatin1(text);
    return decoded.trimmed();
}

} // namespace

IcyDemux::IcyDemux(int metaInterval) : interval_(std::max(metaInterval, 0)), untilMeta_(interval_) {
}

IcyDemux::Output IcyDemux::Feed(QByteArrayView data) {
    Output out;
    if (interval_ == 0) {
        out.stream = data.toByteArray();
        streamBytes_ += data.size();
        return out;
    }
    out.stream.reserve(data.size());
    while (!data.isEmpty()) {
        if (metaLeft_ < 0 && untilMeta_ > 0) {
            const qsizetype take = std::min<qsizetype>(untilMeta_, data.size());
            out.stream.append(data.first(take));
            streamBytes_ += take;
            untilMeta_ -= int(take);
            data = data.sliced(take);
        } else if (metaLeft_ < 0) {
            metaLeft_ = static_cast<unsigned char>(data.front()) * kMetaUnit;
            metaBlock_.clear();
            data = data.sliced(1);
        } else {
            const qsizetype take = std::min<qsizetype>(metaLeft_, data.size());
            metaBlock_.append(data.first(take));
            metaLeft_ -= int(take);
            data = data.sliced(take);
        }
        if (metaLeft_ == 0) {
            if (std::optional<QString> text = ParseTitle(metaBlock_))
                out.titles.append(Title{streamBytes_, *text});
            metaLeft_ = -1;
            untilMeta_ = interval_;
            metaBlock_.clear();
        }
    }
    return out;
}

std::optional<QString> IcyDemux::ParseTitle(QByteArrayView block) {
    static constexpr QByteArrayView kKey = "StreamTitle='";
    while (!block.isEmpty() && block.back() == '\0')
        block.chop(1);
    qsizetype start = -1;
    for (qsizetype at = block.indexOf(kKey); at >= 0; at = block.indexOf(kKey, at + 1)) {
        // The key starts the block or follows another field's ';'.
        if (at == 0 || block[at - 1] == ';') {
            start = at + kKey.size();
            break;
        }
    }
    if (start < 0)
        return std::nullopt;
    QByteArrayView rest = block.sliced(start);
    // A title may hold ' itself: only "';" ends it, or a last ' at the end.
    const qsizetype end = rest.indexOf("';");
    if (end >= 0)
        rest = rest.first(end);
    else if (rest.endsWith('\''))
        rest.chop(1);
    return Decoded(rest);
}
