#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// Takes apart what an Icecast or SHOUTcast server sends to a listener that
// asked for titles: after every `metaInterval` bytes of the stream, one
// length byte L and L×16 bytes of metadata. Data may come in any pieces; the
// stream's bytes come out as they were, and each title with the count of
// stream bytes before it. Holds at most one metadata block (4080 bytes).
class IcyDemux {
  public:
    struct Title {
        qint64 offset = 0; // stream bytes before the title applies
        QString text;
        friend bool operator==(const Title&, const Title&) = default;
    };
    // Stream bytes and titles in the order they came: each title's offset
    // counts every stream byte of earlier Feed calls and of `stream` before it.
    struct Output {
        QByteArray stream;
        QList<Title> titles;
    };

    // 0: the stream carries no metadata and passes through whole.
    explicit IcyDemux(int metaInterval);

    Output Feed(QByteArrayView data);
    qint64 StreamBytes() const { return streamBytes_; }

    // The StreamTitle of one metadata block, or nothing when it has none.
    static std::optional<QString> ParseTitle(QByteArrayView block);

  private:
    int interval_;
    int untilMeta_;        // stream bytes before the next length byte
    int metaLeft_ = -1;    // metadata bytes still to come; -1: not in a block
    QByteArray metaBlock_; // the block read so far
    qint64 streamBytes_ = 0;
};
