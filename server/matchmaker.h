#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/types.h"

namespace server {

using SessionId = std::uint64_t;

// What matchmaking knows of a session. Several servers may share one directory, so a listing is
// all the directory holds: sessions themselves stay with the server that runs them.
struct SessionListing {
  SessionId id = 0;
  std::string name;
  std::string lobby;
  net::SessionProperties properties;
  std::uint32_t capacity = 0;
  std::uint32_t players = 0;
  bool open = true;
  bool visible = true;

  bool HasSeat() const { return players < capacity; }
};

// A player's start, as the directory sees it.
struct SeatRequest {
  std::string lobby;
  // By name: the session of that name in the lobby. Otherwise the oldest open, visible session
  // of the lobby with exactly these properties and a free seat.
  bool byName = false;
  std::string name;  // the one looked for, or the one a new session takes
  net::SessionProperties properties;
  std::uint32_t capacity = 2;  // of a new session
  bool mayCreate = true;       // false: this server takes no more sessions, join only
};

// What the directory did with a request. The seat it names is the player's already: no other
// request can take it.
struct SeatClaim {
  enum class Outcome {
    JOINED,      // a seat in `id`, a session of this server
    CREATED,     // `id` is new, listed with its first seat taken, for this server to make
    ELSEWHERE,   // a seat in a session of the server at `address`, held for `ticket`
    FULL,        // the named session takes no one
    NONE,        // nothing to join, and the request may not create
    UNAVAILABLE  // the directory does not answer
  };
  Outcome outcome = Outcome::NONE;
  SessionId id = 0;
  std::string address;  // ELSEWHERE: HOST:PORT of the owner's door for this player
  std::string ticket;   // ELSEWHERE: what the owner seats the player by, for a few seconds
  std::string name;     // FULL: the named session
};

// The directory of sessions that matchmaking searches, of one server or of several.
class Matchmaker {
 public:
  virtual ~Matchmaker() = default;

  // Finds a session for the request and takes a seat in it, or lists a new one with this
  // server as its owner; atomically, so that two requests never take the same seat.
  virtual SeatClaim Claim(const SeatRequest& request, bool webSocket) = 0;
  // The session of this server whose seat a claim elsewhere held for `ticket`; none when the
  // ticket is unknown, spent, run out or not for this server.
  virtual std::optional<SessionId> Redeem(const std::string& ticket) = 0;
  // The session's open and visible flags changed.
  virtual void UpdateFlags(const SessionListing& listing) = 0;
  // One seat of the session is free again.
  virtual void Release(SessionId id) = 0;
  virtual void Withdraw(SessionId id) = 0;
  // Players waiting in open, visible sessions with a free seat of the lobby whose properties
  // include these (a session may carry more).
  virtual std::uint32_t CountWaiting(const std::string& lobby,
                                     const net::SessionProperties& properties) = 0;
  // Called about every second with every session this server runs: a shared directory keeps
  // their listings alive, and gives back those it lost (while it was away, say). It runs on a
  // thread of its own, beside the calls above, one refresh at a time.
  virtual std::vector<SessionId> Refresh(const std::vector<SessionId>& own) = 0;
  // Lists again, as this server has it now (players: those seated), a session it runs that
  // Refresh found lost.
  virtual void Restore(const SessionListing& listing) = 0;
};

}  // namespace server
