#pragma once

#include "core/streams/playfault.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>

class PageFetcher;

// Turns an address that the user typed or remembered into what a player
// plays: the address itself, or the entries of the playlist it names, tried
// in order until one plays. The player is told by signals what to play and
// reports back through the Candidate... calls; web playlists are read through
// the fetcher, local ones from the disk.
//
// A playlist is read first when its address says so (.pls, .m3u, .xspf,
// .asx), when the server's Content-Type says so, or when the player cannot
// play what came and its content turns out to be one (whatever type the
// server gave it). Entries of playlists that lead to playlists are tried too,
// a few levels deep, each playlist once. Entries of a playlist that came from
// the network may only be network addresses: a station's server must not
// make the program open local files or ports. Each try has to bring sound
// within the try deadline, and the whole search within the overall one. What
// comes of it is reported after the call that started it has returned:
// playing once sound comes, and failed, with the reason in plain words, when
// nothing plays or what played stops with an error.
class PlaylistResolver : public QObject {
    Q_OBJECT

  public:
    // The user hears sound, or learns why not, within this of a try's start.
    static constexpr std::chrono::seconds kStartDeadline{10};
    // However long a playlist is, the user learns within this why nothing
    // plays: the search ends here.
    static constexpr std::chrono::seconds kSearchDeadline{30};
    // Entries of one playlist tried: stations list a few mirrors, not
    // thousands of them.
    static constexpr int kMostEntriesPerPlaylist = 20;
    // Playlists read in a chain, the first one included.
    static constexpr int kMostNestedPlaylists = 5;

    explicit PlaylistResolver(PageFetcher& fetcher, std::chrono::seconds deadline = kStartDeadline,
                              std::chrono::seconds searchDeadline = kSearchDeadline,
                              QObject* parent = nullptr);
    ~PlaylistResolver() override;

    // Starts on `address` in place of whatever went before; returns at once.
    void Start(const QString& address);
    // Ends everything; nothing more is reported.
    void Stop();
    const QString& address() const { return address_; }

    // What the player says of the candidate it was last told to play.
    void CandidatePlaying();
    // A web server answered it, with this HTTP status and Content-Type.
    void CandidateAnswered(int status, const QByteArray& contentType);
    void CandidateFailed(const QString& reason, PlayFault fault);

  signals:
    // To the player: play this in place of anything it plays.
    void play(const QString& candidate);
    // To the player: let go of what it plays.
    void release();
    // What is tried now, for the user to see: an entry numbered from 1 of the
    // entries its playlist has to try, or (entry 0) the address asked for.
    void connecting(const QString& candidate, int entry, int entries);

    // For the address last started.
    void playing(const QString& address);
    void failed(const QString& address, const QString& reason);

  private:
    // One address to try: the one asked for, or an entry of a playlist.
    struct Candidate {
        QString address;
        int depth = 0;            // how many playlists led to it
        bool asIs = false;        // played without looking for a playlist (HLS)
        bool fromNetwork = false; // named by a playlist that came from the network
        int entry = 0;            // its number in that playlist, from 1
        int entries = 0;          // how many of that playlist's entries are tried
    };

    void TryNext();
    void Play(const Candidate& candidate);
    // Reads the candidate as a playlist; `failure` is the reason to report
    // when it is none, after the player could not play it.
    void Read(const std::optional<QString>& failure);
    void Fetch(const QUrl& url, const std::optional<QString>& failure);
    void Arrived(const QByteArray& contentType, const QByteArray& start,
                 const std::optional<QString>& failure);
    void Resolve(const QByteArray& content, const QString& self, const QUrl& base,
                 const QByteArray& contentType, const std::optional<QString>& failure,
                 bool fetched);
    void TakeEntries(const QStringList& entries, bool fromNetwork);
    void PlayAsIs();
    void AttemptFailed(const QString& reason);
    void Fail(const QString& reason);
    QString Summary(const QString& reason) const;
    void EndAttempt();
    void DeadlinePassed();
    void SearchDeadlinePassed();

    PageFetcher& fetcher_;
    const std::chrono::seconds deadlineLength_;
    const std::chrono::seconds searchLength_;

    QString address_;            // what the user asked for
    QList<Candidate> pending_;   // what to try next, in order
    Candidate current_;          // what is being tried
    QString lastReason_;         // why the last try failed
    QStringList lastReasons_;    // the last different reasons, for a summary
    bool played_ = false;        // sound came for address_
    QSet<QString> read_;         // playlists whose entries were taken
    qsizetype entriesFound_ = 0; // in every playlist read
    qsizetype entriesTried_ = 0;
    bool entriesLeft_ = false; // a playlist had more entries than are tried
    QTimer searchDeadline_;

    // The try in progress: a later turn of the event loop that belongs to an
    // ended one does nothing.
    quint64 generation_ = 0;
    QTimer deadline_;
    bool answered_ = false; // the server answered
    bool sniffed_ = false;  // the start of what is fetched was judged a playlist
};
