#pragma once

#include <QList>
#include <QString>

// Where a station recording is cut into one part per title. A title applies
// from an offset in the connection's bytes; a part starts at the first frame
// that begins at or after it, so every part plays from its first frame. A
// title equal to the current one changes nothing, and the first title of a
// connection names the part that the connection began rather than cutting
// it, since a station sends the title of what already plays.
//
// Ogg streams are cut only where a new chain begins (cut anywhere else, a
// part would lack the codec's headers); the chain's own comments name it,
// else the station's title.
//
// Without splitting, each connection is one unnamed part.
class PartSplitter {
  public:
    enum class Step {
        Same,    // the frame goes on the part under way
        NewPart, // a new part begins with the frame
        Named,   // the part under way has its name now
    };

    PartSplitter(bool splitByTitle, bool chained);

    // The next frame begins a connection and a part; titles of the
    // connection before are forgotten.
    void StartConnection();
    void AddTitle(qint64 offset, const QString& title);
    // For each frame in order, the one at `offset`.
    Step AtFrame(qint64 offset, bool chainStart);
    // Ogg: the comments of the chain under way name it.
    Step NameChain(const QString& title);

    // The station's title of the part under way: "Artist - Title", or empty.
    const QString& title() const { return title_; }

  private:
    struct Title {
        qint64 offset = 0;
        QString text;
    };

    bool split_;
    bool chained_;
    QList<Title> pending_; // in order of offset
    QString title_;
    bool connectionStart_ = true; // no frame of the connection yet
    bool opener_ = true;          // the part under way began the connection
};
