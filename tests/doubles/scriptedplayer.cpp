/*
 * Answers each play request of a playlist resolver from a per-address script, one event-loop turn
 * later, and says nothing about a request that a later play or a release has overtaken. Every play
 * and every release raise a shared generation count. Each queued answer carries the count it was
 * made under, and it is dropped once the two differ.
 */
#include "scriptedplayer.h"

#include "core/streams/playlistresolver.h"

#include <QTimer>

ScriptedPlayer::Reply ScriptedPlayer::Plays() {
    return Reply{true, PlayFault::Other, {}, {}};
}

ScriptedPlayer::Reply ScriptedPlayer::Fails(PlayFault fault, const QString& reason) {
    return Reply{false, fault, reason, {}};
}

ScriptedPlayer::Reply ScriptedPlayer::Answers(const QByteArray& type) {
    return Reply{false, PlayFault::Other, {}, type};
}

ScriptedPlayer::ScriptedPlayer(PlaylistResolver& resolver, const QHash<QString, Reply>& replies)
    : resolver_(resolver), replies_(replies) {
    connect(&resolver, &PlaylistResolver::play, this, [this](const QString& address) {
        played.append(address);
        // For example, play A gives generation 1 and play B gives 2, so A's queued answer finds 1
        // ≠ 2 and returns without a word.
        const quint64 generation = ++generation_;
        QTimer::singleShot(0, this, [this, generation, address] { Answer(generation, address); });
    });
    connect(&resolver, &PlaylistResolver::release, this, [this] { ++generation_; });
}

// Each call into the resolver may end this address: nothing more is said of it then.
void ScriptedPlayer::Answer(quint64 generation, const QString& address) {
    if (generation != generation_)
        return;
    const Reply reply =
        replies_.value(address, Fails(PlayFault::Other, QStringLiteral("no reply for ") + address));
    if (!reply.answeredType.isEmpty())
        resolver_.CandidateAnswered(200, reply.answeredType);
    if (generation != generation_)
        return;
    if (reply.plays)
        resolver_.CandidatePlaying();
    else if (!reply.reason.isEmpty())
        resolver_.CandidateFailed(reply.reason, reply.fault);
}
