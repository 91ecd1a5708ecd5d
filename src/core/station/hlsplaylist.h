#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// An HLS playlist as a station serves it: either a master playlist, which
// names variants of the stream, or a media playlist, which names the
// stream's segments in order. Addresses are resolved against the
// playlist's own; only web addresses are kept.
class HlsPlaylist {
  public:
    struct Variant {
        QUrl address;
        qint64 bandwidth = 0;
        QString codecs;         // as the playlist gives them, or empty
        bool hasVideo = false;  // known to carry pictures
        bool audioOnly = false; // known to carry sound alone
    };
    struct Segment {
        qint64 sequence = 0;
        QUrl address;
    };

    static HlsPlaylist Parse(QByteArrayView text, const QUrl& base);

    // Empty when the playlist can be followed; else why not, in plain words.
    QString problem;
    QList<Variant> variants; // a master playlist's
    QList<Segment> segments; // a media playlist's, in order
    int targetSeconds = 0;
    bool ended = false; // no segment will be added

    bool IsMaster() const { return !variants.isEmpty(); }
    // The sound-only variant of the highest bandwidth, else the first variant
    // not known to carry video, else the first.
    std::optional<QUrl> AudioVariant() const;
};
