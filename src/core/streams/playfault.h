#pragma once

// What kind of failure a player reports for an address it was given: the
// kind decides whether the address may still be a playlist to read.
enum class PlayFault {
    Other,          // the reason says it all
    UnknownContent, // what came is nothing the player can play: perhaps a playlist
    StreamStopped,  // the web source says only that its stream stopped: the server may say why
    RedirectLoop,   // the source gave up following redirects
    NoPlayer,       // the player itself is missing: no other address will play either
};
