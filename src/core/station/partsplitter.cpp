/*
 * Decides, frame by frame, where recording parts begin and what they are called. AddTitle queues
 * titles in order of offset. AtFrame takes every queued title at or before the frame, keeps the
 * latest, and returns Same, NewPart or Named. NameChain lets an Ogg chain's comments name its
 * part.
 */
#include "partsplitter.h"

PartSplitter::PartSplitter(bool splitByTitle, bool chained)
    : split_(splitByTitle), chained_(chained) {
}

void PartSplitter::StartConnection() {
    pending_.clear();
    title_.clear();
    connectionStart_ = opener_ = true;
}

void PartSplitter::AddTitle(qint64 offset, const QString& title) {
    if (!split_)
        return;
    qsizetype at = pending_.size();
    // A title with the same offset as one already queued goes after it, so the later one wins in
    // AtFrame.
    while (at > 0 && pending_[at - 1].offset > offset)
        --at;
    pending_.insert(at, Title{offset, title.trimmed()});
}

PartSplitter::Step PartSplitter::AtFrame(qint64 offset, bool chainStart) {
    bool titled = false;
    QString latest;
    while (!pending_.isEmpty() && pending_.first().offset <= offset) {
        latest = pending_.takeFirst().text;
        titled = true;
    }
    if (connectionStart_) {
        connectionStart_ = false;
        title_ = latest;
        return Step::NewPart;
    }
    if (chained_ && chainStart && split_) {
        title_ = latest;
        opener_ = false;
        return Step::NewPart;
    }
    if (!titled || latest == title_)
        return Step::Same;
    // An unnamed part gets the title without a cut when it opened the connection, or always for
    // Ogg.
    if (title_.isEmpty() && (opener_ || chained_)) {
        title_ = latest;
        return Step::Named;
    }
    // For Ogg streams, only a chain start cuts.
    if (chained_)
        return Step::Same;
    title_ = latest;
    opener_ = false;
    return Step::NewPart;
}

PartSplitter::Step PartSplitter::NameChain(const QString& title) {
    const QString text = title.trimmed();
    if (!split_ || text.isEmpty() || text == title_)
        return Step::Same;
    title_ = text;
    return Step::Named;
}
