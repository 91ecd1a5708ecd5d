#pragma once

#include "core/streams/playfault.h"

#include <QHash>
#include <QObject>
#include <QStringList>

class PlaylistResolver;

// A player for the playlist resolver that answers each address it is told
// to play as the test's script says, on a later turn of the event loop, and
// says nothing more once told to let go.
class ScriptedPlayer : public QObject {
  public:
    // What the player does with an address.
    struct Reply {
        bool plays = false;
        PlayFault fault = PlayFault::Other;
        QString reason;          // it fails with this, when it does not play
        QByteArray answeredType; // a web server answered first, with this Content-Type
    };

    static Reply Plays();
    static Reply Fails(PlayFault fault, const QString& reason);
    // The server answers and then sends nothing the player takes.
    static Reply Answers(const QByteArray& type);

    // An address the script does not name fails.
    ScriptedPlayer(PlaylistResolver& resolver, const QHash<QString, Reply>& replies);

    QStringList played; // the addresses it was told to play, in order

  private:
    void Answer(quint64 generation, const QString& address);

    PlaylistResolver& resolver_;
    QHash<QString, Reply> replies_;
    quint64 generation_ = 0; // the address it plays now
};
